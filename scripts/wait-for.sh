# Waiting for a background service that the test wrappers start (a display, a window manager,
# a print scheduler). Meant to be sourced by bash.
#
# A cold first start on a loaded machine can take tens of seconds, so the default wait is
# generous; a service that died is noticed at once rather than waited out.

: "${FOLIORA_SERVICE_WAIT:=60}"

# wait_for PID COMMAND [ARGS...]
# Runs COMMAND every 0.1 s until it succeeds (returns 0), the process PID ends (returns 1)
# or FOLIORA_SERVICE_WAIT seconds pass (returns 2).
wait_for() {
  local pid=$1
  shift
  local deadline=$((SECONDS + FOLIORA_SERVICE_WAIT))
  while :; do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 2
    sleep 0.1
  done
}

# give_up SCRIPT SERVICE STATUS LOG
# Says why SERVICE is not there (STATUS as returned by wait_for), with the end of its LOG,
# on standard error.
give_up() {
  local script=$1 service=$2 status=$3 log=$4
  if [ "$status" -eq 1 ]; then
    echo "$script: $service exited before it was ready; the command was not run." >&2
  else
    echo "$script: $service was not ready after ${FOLIORA_SERVICE_WAIT} s; the command was not run." >&2
  fi
  if [ -s "$log" ]; then
    echo "$script: the last lines $service wrote:" >&2
    tail -n 5 "$log" | sed 's/^/  /' >&2
  fi
}

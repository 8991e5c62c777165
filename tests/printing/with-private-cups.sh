#!/usr/bin/env bash
# Runs a command against a private CUPS scheduler whose default queue "Booklet" writes each
# job to the file named by FOLIORA_CUPS_OUTPUT on A4 paper (printable area 18 36 577 806 in
# points, portrait, as its PPD gives it) and prints on both sides, whose queue "Refusing"
# refuses every job (with the reason "Out of paper until Monday"), whose queue "Paused" is
# stopped: its jobs wait, whose queue "OneSided"
# prints one side only and whose queue "FaceUp" lays its sheets face up. The scheduler keeps
# each document it is sent, as FOLIORA_CUPS_SPOOL/dJOB-001. The command runs only once the scheduler answers
# and the queues are set up; if that never
# happens (see scripts/wait-for.sh for how long it waits), the script says so and exits 1
# without running the command. The scheduler is stopped and its folder removed afterwards.
set -u
me=$(basename "$0")
source "$(dirname "$0")/../../scripts/wait-for.sh"
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

root=$(mktemp -d /tmp/foliora-cups.XXXXXX)
chmod 755 "$root"  # the filters run as user lp
mkdir -p "$root"/{etc,spool/tmp,cache,state,log,out,ppd}
# A driver without the duplex unit, and one whose printer stacks its sheets face up.
sed '/^\*JCLOpenUI \*Duplex/,/^\*JCLCloseUI: \*Duplex/d;/^\*JCLOpenUI \*manualduplex/,/^\*JCLCloseUI: \*manualduplex/d' \
  "$ppd" >"$root/ppd/one-sided.ppd"
sed 's/^\*LanguageVersion.*/&\n*DefaultOutputOrder: Reverse/' "$ppd" >"$root/ppd/face-up.ppd"
chgrp -R lp "$root/spool" && chmod -R 770 "$root/spool"
chmod 777 "$root/out"

cat >"$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
SystemGroup root
FileDevice Yes
CONF
cat >"$root/etc/cupsd.conf" <<CONF
Listen $root/cups.sock
Browsing No
WebInterface No
LogLevel warn
PreserveJobFiles Yes
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF

cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" >"$root/log/cupsd.out" 2>&1 &
cupsd_pid=$!
cleanup() {
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export CUPS_SERVER=$root/cups.sock
scheduler_running() { [ -S "$CUPS_SERVER" ] && lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }
wait_for "$cupsd_pid" scheduler_running
status=$?
if [ "$status" -ne 0 ]; then
  cat "$root/log/error_log" >>"$root/log/cupsd.out" 2>/dev/null
  give_up "$me" cupsd "$status" "$root/log/cupsd.out"
  exit 1
fi

# The scheduler can answer lpstat before it accepts lpadmin: each step is tried until it
# takes or the wait runs out.
queues_ready() {
  lpadmin -p Booklet -E -v "file:$root/out/job.pdf" -P "$ppd" 2>>"$root/log/lpadmin.err" &&
    lpadmin -p Booklet -o media-default=iso_a4_210x297mm 2>>"$root/log/lpadmin.err" &&
    lpadmin -d Booklet 2>>"$root/log/lpadmin.err" &&
    lpadmin -p Paused -E -v "file:$root/out/paused.pdf" -P "$ppd" 2>>"$root/log/lpadmin.err" &&
    cupsdisable Paused 2>>"$root/log/lpadmin.err" &&
    lpadmin -p Refusing -E -v "file:$root/out/refused.pdf" -P "$ppd" 2>>"$root/log/lpadmin.err" &&
    cupsreject -r "Out of paper until Monday" Refusing 2>>"$root/log/lpadmin.err" &&
    lpadmin -p OneSided -E -v "file:$root/out/one-sided.pdf" -P "$root/ppd/one-sided.ppd" \
      2>>"$root/log/lpadmin.err" &&
    lpadmin -p FaceUp -E -v "file:$root/out/face-up.pdf" -P "$root/ppd/face-up.ppd" \
      2>>"$root/log/lpadmin.err" &&
    lpstat -d 2>/dev/null | grep -q 'system default destination: Booklet$'
}
wait_for "$cupsd_pid" queues_ready
status=$?
if [ "$status" -ne 0 ]; then
  give_up "$me" "cupsd (setting up its queues)" "$status" "$root/log/lpadmin.err"
  exit 1
fi

export FOLIORA_CUPS_OUTPUT=$root/out/job.pdf FOLIORA_CUPS_SPOOL=$root/spool
"$@"

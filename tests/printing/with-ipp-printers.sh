#!/usr/bin/env bash
# Runs a command beside two driverless printers, each an ippeveprinter on a loopback port
# that keeps every document it is sent: "BothEdges" turns sheets on either edge and takes
# PDF, "LongEdge" turns them on the long edge only and takes raster pages. Each has a queue of that name in the scheduler CUPS_SERVER names
# (made with the printer's own description), and FOLIORA_IPP_BOTHEDGES and
# FOLIORA_IPP_LONGEDGE name the folders their documents are kept in. The printers find
# their message bus in a private dbus-daemon. The command runs only once the printers
# answer and their queues are made; if that never happens (see scripts/wait-for.sh for how
# long it waits), the script says so and exits 1 without running it. Everything it started
# is stopped, and its folder removed, afterwards.
set -u
me=$(basename "$0")
source "$(dirname "$0")/../../scripts/wait-for.sh"
: "${CUPS_SERVER:?run under with-private-cups.sh}"

root=$(mktemp -d /tmp/foliora-ipp.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

dbus-daemon --session --address="unix:path=$root/bus.sock" --nofork --nopidfile \
  >"$root/dbus.log" 2>&1 &
pids+=($!)
bus_ready() { [ -S "$root/bus.sock" ]; }
wait_for "${pids[0]}" bus_ready
status=$?
if [ "$status" -ne 0 ]; then
  give_up "$me" dbus-daemon "$status" "$root/dbus.log"
  exit 1
fi
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$root/bus.sock"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_printer NAME ARGS...: starts the printer, waits until it answers and makes its queue.
start_printer() {
  local name=$1
  shift
  local port
  port=$(free_port)
  mkdir -p "$root/$name"
  ippeveprinter -p "$port" -n localhost -r off -k -d "$root/$name" "$@" "$name" \
    >"$root/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local uri="ipp://localhost:$port/ipp/print"
  # A queue made before the printer answers lacks its duplex data.
  printer_answers() {
    ipptool -q -T 5 "$uri" get-printer-attributes.test 2>/dev/null
  }
  wait_for "$pid" printer_answers
  status=$?
  if [ "$status" -ne 0 ]; then
    give_up "$me" "ippeveprinter $name" "$status" "$root/$name.log"
    return 1
  fi
  queue_made() {
    lpadmin -p "$name" -E -v "$uri" -m everywhere 2>>"$root/lpadmin.err" &&
      lpstat -p "$name" >/dev/null 2>&1
  }
  wait_for "$pid" queue_made
  status=$?
  if [ "$status" -ne 0 ]; then
    give_up "$me" "the queue of $name" "$status" "$root/lpadmin.err"
    return 1
  fi
}

# A printer described by a file has only the attributes the file gives, and takes raster
# documents only.
cat >"$root/long-edge.conf" <<'CONF'
ATTR keyword sides-supported one-sided,two-sided-long-edge
ATTR keyword sides-default one-sided
ATTR keyword media-supported iso_a4_210x297mm,na_letter_8.5x11in
ATTR keyword media-default iso_a4_210x297mm
ATTR keyword media-ready iso_a4_210x297mm
ATTR keyword output-bin-supported face-down
ATTR keyword output-bin-default face-down
ATTR textWithoutLanguage printer-make-and-model "Long Edge Printer"
ATTR keyword print-color-mode-supported monochrome
ATTR keyword print-color-mode-default monochrome
ATTR enum print-quality-supported 4
ATTR enum print-quality-default 4
ATTR resolution printer-resolution-supported 300dpi
ATTR resolution printer-resolution-default 300dpi
ATTR resolution pwg-raster-document-resolution-supported 300dpi
ATTR keyword pwg-raster-document-type-supported sgray_8
ATTR keyword pwg-raster-document-sheet-back normal
ATTR integer copies-default 1
ATTR rangeOfInteger copies-supported 1-999
ATTR integer media-bottom-margin-supported 423
ATTR integer media-left-margin-supported 423
ATTR integer media-right-margin-supported 423
ATTR integer media-top-margin-supported 423
ATTR collection media-col-default {
  MEMBER collection media-size {
    MEMBER integer x-dimension 21000
    MEMBER integer y-dimension 29700
  }
  MEMBER integer media-bottom-margin 423
  MEMBER integer media-left-margin 423
  MEMBER integer media-right-margin 423
  MEMBER integer media-top-margin 423
}
CONF
start_printer BothEdges -2 -f application/pdf || exit 1
start_printer LongEdge -a "$root/long-edge.conf" || exit 1

export FOLIORA_IPP_BOTHEDGES=$root/BothEdges FOLIORA_IPP_LONGEDGE=$root/LongEdge
"$@"

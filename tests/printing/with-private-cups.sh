#!/usr/bin/env bash
# Runs a command against a private CUPS scheduler whose default queue "Booklet" writes each
# job to the file named by FOLIORA_CUPS_OUTPUT, and whose queue "Refusing" refuses every job.
# The scheduler is stopped and its folder removed afterwards.
set -u
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

root=$(mktemp -d /tmp/foliora-cups.XXXXXX)
chmod 755 "$root"  # the filters run as user lp
mkdir -p "$root"/{etc,spool/tmp,cache,state,log,out}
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
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF

cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" &
cupsd_pid=$!
cleanup() {
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

export CUPS_SERVER=$root/cups.sock
for _ in $(seq 200); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  sleep 0.05
done
lpadmin -p Booklet -E -v "file:$root/out/job.pdf" -P "$ppd" 2>/dev/null || exit 1
lpadmin -d Booklet || exit 1
lpadmin -p Refusing -E -v "file:$root/out/refused.pdf" -P "$ppd" 2>/dev/null || exit 1
cupsreject Refusing || exit 1

export FOLIORA_CUPS_OUTPUT=$root/out/job.pdf
"$@"

#!/usr/bin/env bash
# Builds Foliora's Debian package and installs it into a clean Debian 12 made with debootstrap
# in a temporary folder, where it runs foliora-print and starts foliora under Xvfb.
# Needs root and the Debian archive; takes several minutes and some 600 MB while it runs.
# Usage: scripts/check-deb.sh [EXISTING_CLEAN_ROOT]
#   EXISTING_CLEAN_ROOT: a fresh debootstrap of bookworm to use (it is changed) instead of
#   making one.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/configure-and-build.sh
rm -f build/foliora_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/foliora_*.deb)
echo "== $deb"
dpkg-deb -I "$deb"

if [ -n "${1:-}" ]; then
  root=$1
  keep_root=yes
else
  root=$(mktemp -d /var/tmp/foliora-clean-root.XXXXXX)
  chmod 755 "$root"  # apt downloads as its own user
  keep_root=no
fi
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  [ "$keep_root" = yes ] || rm -rf "$root"
}
trap cleanup EXIT
if [ "$keep_root" = no ]; then
  echo "== debootstrap into $root"
  debootstrap --variant=minbase bookworm "$root" >"$root.log" 2>&1 || {
    tail -n 20 "$root.log"
    exit 1
  }
  rm -f "$root.log"
fi

mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/foliora.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== installing the package and a display to run it on"
in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  /tmp/foliora.deb xvfb xauth x11-utils >/dev/null

echo "== foliora-print --help, --list"
in_root foliora-print --help | head -n 3
in_root sh -c 'printf "Title\r\none\r\n" >/tmp/book.txt && foliora-print /tmp/book.txt --list | head -n 4'
echo "== foliora-print --pdf"
in_root sh -c 'foliora-print /tmp/book.txt --pdf /tmp/book.pdf && head -c 8 /tmp/book.pdf && echo'

echo "== foliora under Xvfb, started from an empty folder"
in_root sh -c '
  mkdir -p /tmp/empty && cd /tmp/empty
  Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:7
  for _ in $(seq 600); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
  xprop -root >/dev/null 2>&1 || { echo "Xvfb did not start within 60 s"; kill $xvfb; exit 1; }
  foliora 2>/tmp/foliora.err &
  app=$!
  for _ in $(seq 600); do
    xwininfo -root -tree | grep -q "\"Foliora\": (\"foliora\"" && break
    kill -0 $app 2>/dev/null || break
    sleep 0.1
  done
  xwininfo -root -tree | grep "\"Foliora\": (\"foliora\"" | head -n 1
  status=0
  kill -0 $app 2>/dev/null || { echo "foliora ended:"; cat /tmp/foliora.err; status=1; }
  xwininfo -root -tree | grep -q "\"Foliora\"" || { echo "no Foliora window"; status=1; }
  kill $app $xvfb 2>/dev/null
  exit $status
'
echo "== the package installs and runs"

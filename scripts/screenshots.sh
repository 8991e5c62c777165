#!/usr/bin/env bash
# Takes the README's screenshots of Foliora's windows on a private Xvfb display with openbox.
# Usage: scripts/screenshots.sh   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != "--on-display" ]; then
  exec scripts/with-xvfb-openbox.sh "$0" --on-display
fi

out=$PWD/docs
app=$PWD/build/app/foliora
cd share
"$app" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

window_of() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
corner() { xwininfo -id "$1" | awk -v what="$2" '$0 ~ "Absolute upper-left " what {print $4}'; }
shoot() { sleep 0.7; import -window "$(window_of "$1")" -frame "$out/$2"; }

main=$(window_of '^Foliora$')
X=$(corner "$main" X)
Y=$(corner "$main" Y)
menu() { xdotool mousemove $((X + $1)) $((Y + 10)) click 1; }

# Load the sample book through the file dialog, as a user would, from a folder that
# names nothing of the machine the pictures were taken on.
mkdir -p /tmp/Booklets
cp ../samples/sample-book.txt /tmp/Booklets/
menu 40
window_of '^Open$' >/dev/null
sleep 0.5
xdotool type --delay 10 /tmp/Booklets/sample-book.txt
xdotool key Return
sleep 0.5
shoot '^Foliora$' main-window.png

menu 240  # Edit Pages
shoot '^Foliora Text Edit' book-editor.png
menu 300  # Help
shoot '^Foliora Help$' help-viewer.png
menu 345  # About
shoot '^This Software' about-box.png

# The main window on a small screen and on a large one at 144 dpi, a book named at start
# by a relative path; each picture is the whole screen.
for screen in 1024x600:96 1920x1080:144; do
  FOLIORA_SCREEN=${screen%:*} FOLIORA_DPI=${screen#*:} ../scripts/with-xvfb-openbox.sh bash -c '
    cd /tmp/Booklets
    "$1" sample-book.txt &
    pid=$!
    xdotool search --sync --onlyvisible --name "^Foliora$" >/dev/null
    sleep 2
    import -window root "$2"
    kill $pid' _ "$app" "$out/main-window-${screen%:*}-${screen#*:}dpi.png"
done

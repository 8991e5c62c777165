#!/usr/bin/env bash
# Takes the README's screenshots of Foliora's windows on a private Xvfb display with openbox,
# beside a private print scheduler whose printer the booklet window shows.
# Usage: scripts/screenshots.sh   (after scripts/configure-and-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != "--on-display" ]; then
  exec tests/printing/with-private-cups.sh scripts/with-xvfb-openbox.sh "$0" --on-display
fi

out=$PWD/docs
app=$PWD/build/app/foliora
samples=$PWD/samples
cd share

window_of() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
shoot() { sleep 0.7; import -window "$(window_of "$1")" -frame "$out/$2"; }

pid=
start_foliora() {
  "$app" &
  pid=$!
  main=$(window_of '^Foliora$')
}
stop_foliora() {
  kill "$pid" 2>/dev/null || return 0
  wait "$pid" 2>/dev/null || true
}
trap stop_foliora EXIT

# Triggers the main window's menu entry with the given index (0 is Load Text File) by
# keyboard, as the entries move when a caption changes width.
menu() {
  xdotool windowactivate --sync "$main"
  xdotool key alt
  for ((i = 0; i < $1; i++)); do xdotool key Right; done
  xdotool key Return
}

# Loads a book through the file dialog, as a user would.
load() {
  menu 0
  window_of '^Open$' >/dev/null
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
  sleep 0.5
}

# The booklet window on a book of several sheets: one booklet, then signatures of two
# sheets (Alt+G reaches the sheets per signature).
shoot_booklet_window() {
  load /tmp/Booklets/long-book.txt
  menu 2  # Print Booklet…
  shoot '^Print Booklet$' "booklet-window$1.png"
  xdotool key alt+g ctrl+a
  xdotool type 2
  xdotool key Tab
  shoot '^Print Booklet$' "booklet-window-signatures$1.png"
  [ -n "$1" ] && return
  # A gutter, creep and the binder's marks: the next three fields.
  xdotool key ctrl+a
  xdotool type 3
  xdotool key Tab ctrl+a
  xdotool type 2
  xdotool key Tab space
  shoot '^Print Booklet$' "booklet-window-marks.png"
  xdotool key Tab
  # The question between the two passes, on the printer that prints one side (Alt+P, then
  # its initial); Escape answers it without printing the backs.
  xdotool key alt+p o
  sleep 2  # the printer is asked what it can do before Print is offered
  xdotool key alt+n
  sleep 3
  import -window "$(xdotool getactivewindow)" -frame "$out/booklet-backs-question.png"
  xdotool key Escape
}

# The booklet window's preview of a book whose paragraphs are one line each, with
# "Wrap long lines" checked (Alt+W).
shoot_wrapped_booklet() {
  load /tmp/Booklets/wrapped-book.txt
  menu 2  # Print Booklet…
  window_of '^Print Booklet$' >/dev/null
  xdotool key alt+w
  # As large as the screen, so that the wrapped rows can be read.
  xdotool windowsize --sync "$(window_of '^Print Booklet$')" 1560 960
  shoot '^Print Booklet$' booklet-window-wrap.png
}

# A book in Hebrew and Arabic, opening from the right (Alt+K), its preview at full size
# (Alt+F) to be read.
shoot_right_to_left() {
  load /tmp/Booklets/right-to-left-book.txt
  menu 2  # Print Booklet…
  window_of '^Print Booklet$' >/dev/null
  sleep 1
  xdotool key alt+k Down alt+f
  shoot '^Print Booklet$' booklet-window-right-to-left.png
}

# Books in a folder that names nothing of the machine the pictures were taken on.
mkdir -p /tmp/Booklets
cp "$samples/sample-book.txt" "$samples/right-to-left-book.txt" /tmp/Booklets/
for ((i = 0; i < 8; i++)); do cat "$samples/sample-book.txt"; done >/tmp/Booklets/long-book.txt
# Each paragraph of the sample book on one line, as many editors save prose.
awk 'NR == 1 { print; next }
     /^#/ { if ($0 ~ /[Nn][Pp]$/) { if (p != "") print p; p = ""; print }; next }
     /^$/ { if (p != "") print p; print ""; p = ""; next }
     { p = p (p == "" ? "" : " ") $0 } END { if (p != "") print p }' \
  "$samples/sample-book.txt" >/tmp/Booklets/wrapped-book.txt
printf 'for\t(fold = 1;\tfold <= sheets;\tfold++)\tprint_side(fold, pages + 1 - fold, "the outer pages first, then each sheet one step further in");\n' \
  >>/tmp/Booklets/wrapped-book.txt

start_foliora
load /tmp/Booklets/sample-book.txt
shoot '^Foliora$' main-window.png
menu 4  # Edit Pages
shoot '^Foliora Text Edit' book-editor.png
menu 5  # Help
shoot '^Foliora Help$' help-viewer.png
menu 6  # About
shoot '^This Software' about-box.png
xdotool key Return
shoot_booklet_window ""
stop_foliora
start_foliora
shoot_wrapped_booklet
stop_foliora
start_foliora
shoot_right_to_left
stop_foliora

# Qt on X11 takes its resolution from Xft.dpi.
echo 'Xft.dpi: 144' | xrdb -merge
start_foliora
shoot_booklet_window -144dpi
stop_foliora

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

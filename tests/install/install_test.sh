#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a space in its path: any prefix must work)
# and checks what a desktop gets: the programs, the help and project files, the menu entry,
# the icons, the software centre's description and the manual page; then starts the
# installed programs from an empty folder, where only the installed files can be found.
# Usage: install_test.sh BUILD_DIR INSTALLED_PROGRAM_TEST SOURCE_ROOT
set -uo pipefail
build=$(realpath "$1")
program_test=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
prefix="$work/any prefix"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty"
passed=0
failed=0
check() {  # check WHAT COMMAND...: one passed or failed check
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/  /' "$work/out" | tail -n 20
  fi
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi

id=org.foliora.Foliora
files=(bin/foliora bin/foliora-print share/foliora/FolioraHelp.txt share/foliora/Foliora.project
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg" share/man/man1/foliora-print.1.gz
  share/man/man1/foliora.1.gz)
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do files+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
all_installed() {
  local missing=0
  for file in "${files[@]}"; do
    [ -s "$prefix/$file" ] || { echo "missing: $file"; missing=1; }
  done
  for file in share/foliora/FolioraHelp.txt share/foliora/Foliora.project; do
    cmp "$source/share/${file##*/}" "$prefix/$file" || missing=1
  done
  return $missing
}
check "every file is installed" all_installed

icon_sizes_match() {
  local bad=0
  for size in "${sizes[@]}"; do
    local found
    found=$(identify -format '%wx%h %m' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$found" = "${size}x${size} PNG" ] || { echo "${size}x${size} icon is $found"; bad=1; }
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || { echo "no SVG"; bad=1; }
  return $bad
}
check "each icon is a PNG of the size its folder names, and an SVG" icon_sizes_match

desktop_entry_opens_text_files() {
  local entry="$prefix/share/applications/$id.desktop"
  desktop-file-validate "$entry" &&
    grep -qx 'Exec=foliora %f' "$entry" && grep -qx 'MimeType=text/plain;' "$entry" &&
    grep -qx 'StartupWMClass=foliora' "$entry" && grep -qx "Icon=$id" "$entry"
}
check "the desktop entry is valid and opens a text file in foliora" desktop_entry_opens_text_files
check "the metainfo is valid" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
for program in foliora foliora-print; do
  check "the manual page is $program's --help" "$source/tests/cli/man_page_test.sh" \
    "$prefix/bin/$program" "$prefix/share/man/man1/$program.1.gz"
done

# A program with a library search path of its own, or with an empty entry in one (which the
# loader reads as the working folder), would load a library planted where it is started.
no_library_search_path() {
  local found=0
  for program in "$build/app/foliora" "$build/cli/foliora-print" "$prefix/bin/foliora" \
    "$prefix/bin/foliora-print"; do
    if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
      echo "$program has a library search path"
      found=1
    fi
  done
  return $found
}
check "neither the built nor the installed programs search folders of their own for libraries" \
  no_library_search_path

# From an empty folder, as when started from a desktop menu.
cd "$work/empty" || exit 1
check "the installed foliora-print runs" "$prefix/bin/foliora-print" "$source/samples/sample-book.txt" --page 1
foliora_stays_up() {
  QT_QPA_PLATFORM=offscreen "$prefix/bin/foliora" &
  local pid=$!
  sleep 1
  kill -0 "$pid" || { wait "$pid"; echo "foliora ended with status $?"; return 1; }
  kill "$pid"
  wait "$pid" 2>/dev/null
  return 0
}
check "the installed foliora starts" foliora_stays_up

cp "$program_test" "$prefix/bin/"
check "the installed program finds its help and project files" \
  env QT_QPA_PLATFORM=offscreen "$prefix/bin/$(basename "$program_test")"
[ -z "$(ls -A "$work/empty")" ] || {
  echo "FAIL: starting the programs left files in the start folder: $(ls -A "$work/empty")"
  failed=$((failed + 1))
}

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

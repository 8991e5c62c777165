#!/usr/bin/env bash
# Checks that each folder of code includes only from the folders it builds on. The build
# gives every target the source root as its include path, so the compiler alone would let
# printing/ include from toolkit/ without a word.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]
# Prints each include that breaks the order and exits 1 when there is one.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 1

# The folders each folder may include from, besides itself. A folder of code that is not
# listed here is an error too: a new folder takes its place in the order on purpose.
declare -A may_use=(
  [booklet]=""
  [textfile]="booklet"
  [printing]="booklet textfile"
  [toolkit]="booklet textfile printing"
  [editors]="booklet textfile printing toolkit"
  [about]="booklet textfile printing toolkit"
  [booklet_window]="booklet textfile printing toolkit"
  [desktop]="booklet textfile printing toolkit"
  [app]="booklet textfile printing toolkit editors about booklet_window"
  [cli]="booklet textfile printing"
  [tests]="*"
  [bench]="*"
  [fuzz]="*"
)
# Qt modules a folder may not include from at all, even by a module path.
declare -A forbidden_qt=(
  [booklet]='<Q'
  [textfile]='<Qt(Gui|Widgets|PrintSupport|Svg)/'
)

problems=0
checked=0
report() {
  echo "$1"
  problems=$((problems + 1))
}

while IFS= read -r file; do
  folder=${file%%/*}
  [ "$folder" != "$file" ] || continue  # a file at the root
  checked=$((checked + 1))
  if [ -z "${may_use[$folder]+set}" ]; then
    report "$file: the folder $folder/ has no place in the layer order (scripts/check-layers.sh)"
    continue
  fi
  allowed=" $folder ${may_use[$folder]} "
  if [ -n "${forbidden_qt[$folder]:-}" ]; then
    while IFS=: read -r line text; do
      text=${text#*include}
      report "$file:$line: $folder/ may not include ${text#"${text%%[![:space:]]*}"}"
    done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*${forbidden_qt[$folder]}" "$file")
  fi
  [ "${may_use[$folder]}" = "*" ] && continue
  while IFS=: read -r line include; do
    used=${include%%/*}
    [ "$used" != "$include" ] || continue  # a file beside this one
    [ -n "${may_use[$used]+set}" ] || continue  # not a folder of ours
    case "$allowed" in
      *" $used "*) ;;
      *) report "$file:$line: $folder/ may not include \"$include\"" ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(find . -path './build*' -prune -o -path './.git' -prune -o \
  -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort)

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no source files found under $PWD"
  exit 1
fi
if [ "$problems" -ne 0 ]; then
  echo "check-layers: $problems include(s) break the layer order"
  exit 1
fi
echo "check-layers: all $checked source files include only from the folders they build on"

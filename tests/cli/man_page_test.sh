#!/usr/bin/env bash
# A program's manual page (compressed or not) says what its --help says: every word of the help text,
# in the same order, is in the page as a reader sees it (rendered by groff). The usage lines
# and the exit status lose only their "Usage:" and "Exit status:" labels to section headings.
# Usage: man_page_test.sh PROGRAM MAN_PAGE
set -uo pipefail
program=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --help | sed 's/^Usage: //; s/^Exit status: //' | tr -s ' \t' '\n\n' | grep . >"$work/help"
zcat -f "$page" | groff -man -Tascii -rLL=200n -rHY=0 -P-cbou 2>"$work/groff.err" |
  tr -s ' \t' '\n\n' | grep . >"$work/page"
if [ -s "$work/groff.err" ]; then
  echo "FAIL: groff complains about $page:"
  cat "$work/groff.err"
  echo "0 passed, 1 failed"
  exit 1
fi

awk 'NR == FNR { page[++pages] = $0; next }
     {
       while (at < pages && page[++at] != $0) {}
       if (page[at] != $0) {
         print "FAIL: the manual page lacks help word " FNR " \"" $0 "\" (or has it out of order)"
         exit 1
       }
     }' "$work/page" "$work/help"
status=$?
if [ "$status" -eq 0 ]; then
  echo "1 passed, 0 failed ($(wc -l <"$work/help") words of --help found in order)"
else
  echo "0 passed, 1 failed"
fi
exit "$status"

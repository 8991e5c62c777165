#!/bin/sh
# Writes the manual page of a program from the text its --help prints, so the two always
# say the same. Usage: help-to-man.sh PROGRAM VERSION OUTPUT
#
# The help text's shape: the usage lines, then paragraphs; a paragraph whose lines begin with
# two spaces and a dash lists options, each with its text beside or below it; lines indented
# deeper than that text (the steps of an example) keep their line breaks and indentation.
set -eu
program=$1
version=$2
output=$3

name=$(basename "$program")
help=$("$program" --help)
# The manual's one-line summary: the first sentence of the description, up to its colon.
summary=$(printf '%s\n' "$help" | sed -n '/^$/{n;s/[:.].*//;s/^\(.\)/\L\1/;p;q}')
printf '%s\n' "$help" | awk -v name="$name" -v version="$version" -v summary="$summary" '
function escape(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  if (text ~ /^[.\047]/) text = "\\&" text
  return text
}
function indent_of(line) { match(line, /^ */); return RLENGTH }
BEGIN {
  print ".TH " escape(toupper(name)) " 1 \"\" \"Foliora " version "\" \"User Commands\""
  print ".SH NAME"
  print escape(name) " \\- " escape(summary)
  section = "usage"
}
section == "usage" && /^$/ { print ".fi"; section = "text"; next }
section == "usage" {
  if (!started) {
    print ".SH SYNOPSIS"
    print ".nf"
    started = 1
  }
  line = $0
  sub(/^Usage: /, "", line)
  sub(/^ +/, "", line)
  print escape(line)
  next
}
/^$/ { paragraph_open = 0; next }
/^  -/ {
  if (!options_started) { print ".SH OPTIONS"; options_started = 1 }
  term = $0
  sub(/^ +/, "", term)
  text = ""
  if (match(term, /  +/)) {
    gap_start = RSTART
    gap_end = RSTART + RLENGTH
    text = substr(term, gap_end)
    term = substr(term, 1, gap_start - 1)
    text_indent = indent_of($0) + gap_end - 1
  } else {
    text_indent = -1
  }
  print ".TP"
  print ".B " escape(term)
  if (text != "") print escape(text)
  in_option = 1
  next
}
in_option && /^   / {
  if (text_indent < 0) text_indent = indent_of($0)
  if (indent_of($0) > text_indent) {
    # A line that begins with spaces starts a new output line and keeps them.
    print escape(substr($0, text_indent + 1))
    print ".br"
  } else {
    line = $0
    sub(/^ +/, "", line)
    print escape(line)
  }
  next
}
{
  in_option = 0
  line = $0
  if (!paragraph_open && sub(/^Exit status: */, "", line)) {
    print ".SH EXIT STATUS"
  } else if (!described) {
    print ".SH DESCRIPTION"
    described = 1
  } else if (options_started && !noted) {
    print ".SH NOTES"
    noted = 1
  } else if (!paragraph_open) {
    print ".PP"
  }
  paragraph_open = 1
  sub(/^ +/, "", line)
  print escape(line)
}
' >"$output.tmp"
mv "$output.tmp" "$output"

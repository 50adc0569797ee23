#!/bin/sh
# Writes a damaged copy of a class file.
#   mkbad.sh MODE GOOD.class OUT.class
# MODE: truncated (first half only), badmagic (wrong magic number), badtag (first constant pool
# entry with the undefined tag 99), badversion (major version 200).
set -eu
mode=$1 in=$2 out=$3
mkdir -p "$(dirname "$out")"
size=$(wc -c < "$in")
case $mode in
truncated)  head -c $((size / 2)) "$in" > "$out" ;;
badmagic)   { printf '\312\376\272\277'; tail -c +5 "$in"; } > "$out" ;;
badtag)     { head -c 10 "$in"; printf '\143'; tail -c +12 "$in"; } > "$out" ;;
badversion) { head -c 6 "$in"; printf '\000\310'; tail -c +9 "$in"; } > "$out" ;;
*) echo "mkbad.sh: unknown mode $mode" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# outline_check.sh CASES JAVA CLASSES DUMPER...: the dumper's outlines of CASES
# against the JDK's strokes of the same shapes.
set -u
cases=$1 java=$2 classes=$3
shift 3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! "$@" "$cases" >"$out"; then
    echo "the outline dumper failed"
    exit 1
fi
"$java" -Djava.awt.headless=true -cp "$classes" OutlineCheck "$cases" "$out"

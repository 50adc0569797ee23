#!/bin/sh
# run_compare.sh <expected file> <command...>: runs the command and compares its standard output and
# standard error (merged, in order) followed by its exit status with the expected text.
expected=$1
shift
out=$("$@" 2>&1; echo "exit status $?")
if [ "$out" = "$(cat "$expected")" ]; then
    exit 0
fi
echo "unexpected output of: $*" >&2
printf '%s\n' "$out" > "${TMPDIR:-/tmp}/jni-actual.$$"
diff "$expected" "${TMPDIR:-/tmp}/jni-actual.$$" >&2
rm -f "${TMPDIR:-/tmp}/jni-actual.$$"
exit 1

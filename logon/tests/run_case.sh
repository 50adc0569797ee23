#!/usr/bin/env bash
# run_case.sh EXPECTED COMMAND...: runs COMMAND; passes when it exits with 0 and its standard
# output equals the file EXPECTED.
set -u
expected=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
rc=$?
if [ $rc -ne 0 ]; then
    echo "exit status $rc (expected 0)"
    cat "$out" "$err"
    exit 1
fi
if grep -q "WARNING" "$err"; then
    echo "warnings on standard error:"
    cat "$err"
    exit 1
fi
if ! diff -u "$expected" "$out"; then
    echo "--- standard error:"
    cat "$err"
    exit 1
fi
cat "$out"

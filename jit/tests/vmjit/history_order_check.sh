#!/usr/bin/env bash
# The notes that the compile history writes to the standard output come out where they happen,
# between the program's own lines.
#
#   history_order_check.sh "[EMULATOR] VMRUN" CLASSES JAVA EXPECTED
#
# Runs vj.HistoryOrder compiled (NALL) with two SKIP options and the compile history on, and
# wants its standard output to be EXPECTED exactly; the reference Java runtime's output must be
# EXPECTED without the "Skipped Compiling" lines, and the history must show c compiled.
set -u
vm=$1 cp=$2 java=$3 expected=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/history_order.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

grep -v '^Skipped Compiling ' "$expected" >"$tmp/program.want"
"$java" -cp "$cp" vj.HistoryOrder >"$tmp/ref.out" 2>&1 || fail "the reference runtime failed"
cmp -s "$tmp/program.want" "$tmp/ref.out" || { diff -u "$tmp/program.want" "$tmp/ref.out" | head -20;
    fail "the program's own lines are not the reference runtime's"; }

# shellcheck disable=SC2086 # the emulator and the runner are separate words
VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILING="$tmp/history.txt" \
    LUMORA_COMPILEOPT="NALL;SKIP{vj/HistoryOrder}{a};SKIP{vj/HistoryOrder}{b}" \
    timeout -k 5 300 $vm -cp "$cp" vj.HistoryOrder >"$tmp/jit.out" 2>"$tmp/jit.err" </dev/null
rc=$?
[ $rc -eq 0 ] || { head -20 "$tmp/jit.err"; fail "vmrun exit status $rc"; }
cmp -s "$expected" "$tmp/jit.out" || { diff -u "$expected" "$tmp/jit.out" | head -30;
    fail "the standard output is not in the order of events"; }
grep -q '^0x[0-9a-f]*  	{vj/HistoryOrder}{c}$' "$tmp/history.txt" || fail "c was not compiled"
if grep -q '^Compiling	{vj/HistoryOrder}{[ab]}' "$tmp/history.txt"; then
    fail "a skipped method was compiled"
fi
echo "vj.HistoryOrder: $(wc -l <"$tmp/jit.out") lines in order, both skips noted where they happened"

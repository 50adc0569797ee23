#!/usr/bin/env bash
# Null checks of the quadruple optimizer in the IR dump of one compiled method:
#   qnull_dump_check.sh "[EMULATOR] VMRUN" CLASSES BASE_OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.QNulls runs with debug option phases(il) for doSum (a loop run at least once that reads its
# parameter on every iteration) under BASE_OPTIONS with null-check elimination and copy
# propagation back on: before the pass the explicit check of the parameter's local stands in the
# loop's block; after it one check stands in the first block (right after the parameter is
# received) and the loop holds none. Under BASE_OPTIONS alone the check stays in the loop. The
# program prints what the interpreter prints either way.
set -u
vm=$1 cp=$2 base=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qnulldump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.QNulls >"$tmp/int.out" 2>/dev/null </dev/null
fi
run() { # run <tag> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/QNulls}{doSum}' \
        timeout -k 5 300 $vm -cp "$cp" vj.QNulls >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# block <tag> <pass>: the dump after the pass, one line per block: "B<n>:" and the checked locals
block() {
    awk -v pass="$2" '
        /^---- IR / { on = ($0 ~ ("} after " pass "$")); next }
        on && /^  BB / { if (line != "") print line; line = "B" $2 ":"; next }
        on && /NULLCHECK - <- A[0-9]+ / { for (i = 1; i <= NF; i++) if ($i ~ /^A[0-9]+$/) line = line " " $i }
        END { if (line != "") print line }' "$tmp/$1.out"
}
run on "$base;NQNULLCHECK{none}{none};NQCOPYPROPA{none}{none}"
before=$(block on cha_opt)
after=$(block on dataflow_Q_nullcheck)
[ -n "$before" ] && [ -n "$after" ] || fail "on: no dumps around dataflow_Q_nullcheck"
# the parameter's local: the one checked in the loop before the pass
loopline=$(echo "$before" | grep -E '^B[0-9]+: A[0-9]+$' | head -1)
[ -n "$loopline" ] || { echo "$before"; fail "on: no block with one check before the pass"; }
loopb=${loopline%%:*}
local_=${loopline##* }
[ "$(echo "$after" | grep -c " $local_\$")" -eq 1 ] || { echo "$after"; fail "on: not one check of $local_ after the pass"; }
echo "$after" | grep -q "^$loopb:\$" || { echo "$after"; fail "on: the loop block $loopb still checks"; }
echo "$after" | grep -q "^B1: $local_\$" || { echo "$after"; fail "on: the check did not move to the first block"; }
run off "$base"
offlast=$(sed -n 's/^---- IR {vj\/QNulls}{doSum(Lvj\/QNulls$Node;I)I} after \(.*\)$/\1/p' "$tmp/off.out" | tail -1)
[ -n "$offlast" ] || fail "off: no dumps"
block off "$offlast" | grep -qE "^$loopb: A[0-9]+\$" || { block off "$offlast"; fail "off: the check left the loop"; }
echo "vj.QNulls doSum: the check of $local_ moved from $loopb to B1 (off: it stays in $loopb)"

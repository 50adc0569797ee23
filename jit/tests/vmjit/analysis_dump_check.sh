#!/usr/bin/env bash
# The quadruple analyses in the pipeline, seen in the IR dump of one compiled method:
#   analysis_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.IntOps runs with the compile OPTIONS (which leave the live-variable analysis and the colour
# constraints on) and debug option qopt for divBoth(II)I, whose blocks are: the parameters, the
# division and compare, the two arms of the conditional, and the join that returns. The dump must
# show the live locals of every block with quadruples, the parameters' locals live out of the
# first block, nothing live out of the returning join, last-use marks, and the join's entry
# colours; the compile history must name the analyses divBoth went through; and the program's
# output must be the interpreter's.
set -u
vm=$1 cp=$2 opts=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/anadump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILING=stderr LUMORA_COMPILEOPT="$opts;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='qopt{vj/IntOps}{divBoth}' \
    timeout -k 5 300 $vm -cp "$cp" vj.IntOps >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
# shellcheck disable=SC2086
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.IntOps >"$tmp/int.out" 2>/dev/null </dev/null
fi
sed -n '/^---- IR {vj\/IntOps}{divBoth(II)I} after the quadruple optimizer/,/^  dfs=/p' "$tmp/run.out" >"$tmp/dump.txt"
grep -v -e '^---- IR ' -e '^  BB ' -e '^    ' -e '^  method_attrib' -e '^  n_' -e '^  dfa_attr' -e '^  dfs=' -e '^  shrink_table=' "$tmp/run.out" \
    | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"
[ -s "$tmp/dump.txt" ] || fail "no dump of divBoth"
blocks=$(grep -c '^  BB [0-9]* .* ncode=[1-9]' "$tmp/dump.txt")
lives=$(grep -c '^    live-in={[0-9 ]*} live-out={[0-9 ]*}' "$tmp/dump.txt")
[ "$blocks" -ge 4 ] || fail "expected at least 4 blocks with quadruples, found $blocks"
[ "$lives" -eq "$blocks" ] || fail "$blocks blocks with quadruples but $lives live-set lines"
first=$(grep -A1 '^  BB 1 ' "$tmp/dump.txt" | sed -n 's/.*live-out={\([0-9 ]*\)}.*/\1/p')
[ "$(echo "$first" | wc -w)" -eq 2 ] || fail "the two parameters should be live out of the first block: {$first}"
grep -B1 -A3 'live-out={}' "$tmp/dump.txt" | grep -q 'IRETURN' || fail "the returning block should have nothing live out"
grep -q '{u}' "$tmp/dump.txt" || fail "no last-use marks"
grep 'npred=2' -A1 "$tmp/dump.txt" | grep -q 'colours={' || fail "no entry colours on the join"
printf 'Analysed\t{vj/IntOps}{divBoth} live variables, call dominance, colour constraints\n' >"$tmp/want.hist"
grep -F -x -f "$tmp/want.hist" "$tmp/run.err" >/dev/null || fail "no compile-history line of the analyses of divBoth"
echo "divBoth: $blocks blocks with live sets, last uses and join colours; output as interpreted"

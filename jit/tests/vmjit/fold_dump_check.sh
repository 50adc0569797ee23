#!/usr/bin/env bash
# Copy propagation, folding and dead stores in the pipeline, seen in the IR dumps of vj.FoldCopy:
#   fold_dump_check.sh "[EMULATOR] VMRUN" CLASSES
# With copy propagation and dead stores on (NQCOPYPROPA and NQDEADSTORE given again for no method)
# and debug option phases(il) for the program's methods: the program prints what the interpreter
# prints; after the first copy propagation ints() moves the folded 6 * 7 as a literal and
# 70000 * 70000 through the immediate, branches() has decided branches and switches (its first
# switch, in block 8, a goto to its one successor) and lost successors, the dead stores after it are removed, and a compaction left a shrink table that
# drops slots.
set -u
vm=$1 cp=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/folddump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.FoldCopy >"$tmp/int.out" 2>/dev/null </dev/null
# shellcheck disable=SC2086
LUMORA_COMPILING="$tmp/hist" \
    LUMORA_COMPILEOPT="NALL;NQCLASSFLOW;NBCOPT{none}{none};NQCOPYPROPA{none}{none};NQDEADSTORE{none}{none};SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT='phases(il){vj/FoldCopy}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.FoldCopy >"$tmp/jit.out" 2>"$tmp/jit.err" </dev/null || fail "the run failed"
grep -v -e '^---- IR ' -e '^  ' "$tmp/jit.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"
# section <method> <pass> [<occurrence>]: the dump of <method> after the <occurrence>th run of <pass>
section() {
    awk -v m="{vj/FoldCopy}{$1(" -v p=" after $2" -v k="${3:-1}" '
        /^---- IR / { on = 0; if (index($0, m) && substr($0, length($0) - length(p) + 1) == p && ++n == k) on = 1; next }
        on' "$tmp/jit.out"
}
count() { # count <pattern> (stdin)
    grep -c -E "$1" || true
}
for m in ints branches; do
    grep -q "^0x[0-9a-f]*  	{vj/FoldCopy}{$m}\$" "$tmp/hist" || fail "$m was not compiled"
done
section ints dataflow_Q_copypropa >"$tmp/ints.cp"
[ -s "$tmp/ints.cp" ] || fail "no dump of ints after copy propagation"
grep -q -E '\] IMOVE I[0-9]+ <- I#42  ef=F' "$tmp/ints.cp" || fail "ints: 6 * 7 not folded to a literal"
grep -q -E '\] IMOVE I[0-9]+ <- I#imm  ef=F t2=0008 imm=24101100$' "$tmp/ints.cp" ||
    fail "ints: 70000 * 70000 not folded through the immediate"
before=$(section branches bb_renumbering | count '\] (ICMP2|LCMP_BRANCH|SWITCH)')
after=$(section branches dataflow_Q_copypropa | count '\] (ICMP2|LCMP_BRANCH|SWITCH)')
[ "$after" -lt "$before" ] || fail "branches: no branch or switch decided ($before before, $after after)"
section branches dataflow_Q_copypropa | grep -q -E '^  BB 8 .* succ=\{[0-9]+\} ' || fail "branches: the first switch kept its targets"
section branches dataflow_Q_copypropa | grep -A2 -E '^  BB 8 ' | grep -q '\] GOTO ' || fail "branches: the first switch is no goto"
edges_before=$(section branches bb_renumbering | grep -o 'succ={[^}]*}' | wc -w)
edges_after=$(section branches dataflow_Q_copypropa | grep -o 'succ={[^}]*}' | wc -w)
[ "$edges_after" -lt "$edges_before" ] || fail "branches: no successor edge removed"
removed_cp=$(section branches dataflow_Q_copypropa | count '\] removed$')
removed_ds=$(section branches dataflow_Q_deadstore | count '\] removed$')
[ "$removed_ds" -gt "$removed_cp" ] || fail "branches: no dead store removed ($removed_cp, then $removed_ds)"
grep -q -E '^  shrink_table=.*-1' "$tmp/jit.out" || fail "no shrink table dropping a slot in any dump"
echo "ints and branches: folded, $((before - after)) branches and switches decided, $((removed_ds - removed_cp)) dead stores removed"

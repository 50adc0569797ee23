#!/usr/bin/env bash
# Array-load reuse across a store to a static, in the IR dump after the DAG step:
#   dag_load_reuse_dump_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA OPTIONS
# vj.DagLoadReuse runs with debug option phases(il) under OPTIONS (every DAG transformation on)
# and again with NDOPT_COMMON added (array-load reuse off); both print what the host's Java
# runtime prints.
#  - across, x = a[1]; Init.f = i; y = a[1] in a loop, compiled before Init is initialised (the
#    store initialises it, and its initialiser writes a[1]): as many loads with reuse on as off.
#  - reused, the same with a class initialised before: fewer loads with reuse on.
#  - called, x = a[3]; bump(a); y = a[3] with bump writing a[3]: as many loads with reuse on as
#    off.
vm=$1 cp=$2 java=$3 opts=$4
. "$(dirname "$0")/dump_lib.sh" dagloadreuse
timeout -k 5 300 "$java" -cp "$cp" vj.DagLoadReuse >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/DagLoadReuse}{*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.DagLoadReuse >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    program_output "$tmp/$1.out" | cmp -s - "$tmp/ref.out" ||
        { diff <(program_output "$tmp/$1.out") "$tmp/ref.out"; fail "$1: output differs from the host's"; }
}
# dump <tag> <method>: the method's IR right after the DAG step
dump() { ir_dump "$tmp/$1.out" "{$2(" dag_optimization_driver all; }
loads() { dump "$1" "$2" | awk '/^    \[/ && $2 ~ /^IALOAD/ { n++ } END { print n + 0 }'; }
run off "$opts;NDOPT_COMMON"
run on "$opts"
for tag in off on; do
    for m in across reused called; do
        [ -n "$(dump $tag $m)" ] || fail "$tag: no dump of $m after the DAG step"
    done
done
# the loops may be versioned (a rare copy keeps its loads): compare the counts of the two runs
ro=$(loads off reused) rn=$(loads on reused) ao=$(loads off across) an=$(loads on across)
[ "$rn" -lt "$ro" ] || { dump on reused; fail "on: reused loads the element $rn times, $ro with reuse off"; }
[ "$an" -eq "$ao" ] || { dump on across; fail "on: across reuses a load across the class initialisation ($an loads, $ao with reuse off)"; }
co=$(loads off called) cn=$(loads on called)
[ "$cn" -eq "$co" ] || { dump on called; fail "on: called reuses a load across the call ($cn loads, $co with reuse off)"; }
echo PASS

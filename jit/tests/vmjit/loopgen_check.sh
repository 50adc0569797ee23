#!/usr/bin/env bash
# Random counted loops at the ends of the int range, compiled at their third call, against the
# interpreter:
#   loopgen_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC COUNT "SEEDS" OPTIONS...
# For each seed, loopgen/LoopGen.java writes vj.GenLoops with COUNT loops; it is compiled with
# JAVAC and run by vmjit_check.sh under each option string against its interpreted run (output,
# exception messages, the arrays' contents and their untouched neighbours). More seeds by hand:
#   loopgen_check.sh build/bin/vmrun build/tools/hostjava javac 40 "$(seq 100 200)" 'NALL;...'
# LOOPGEN_THRESHOLD=N (environment) compiles the methods after N interpreted calls instead (0: at
# their first call).
vm=$1 java=$2 javac=$3 count=$4 seeds=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/loopgen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
copts=()
for o in "$@"; do copts+=(--copt "$o"); done
[ -z "${LOOPGEN_THRESHOLD:-}" ] || copts+=(--threshold "$LOOPGEN_THRESHOLD")
# The generator: compiled by the build when VMJIT_GENERATORS (environment) names its classes, else
# here, once for every seed (a source launch compiles it again each time).
gen=${VMJIT_GENERATORS:-}
if [ ! -r "$gen/LoopGen.class" ]; then
    gen=$tmp/gen
    mkdir -p "$gen"
    "$javac" -nowarn -d "$gen" "$here/loopgen/LoopGen.java" ||
        { echo "FAIL: javac failed on the generator"; exit 1; }
fi
for seed in $seeds; do
    rm -rf "$tmp/src" "$tmp/classes"
    mkdir -p "$tmp/src/vj" "$tmp/classes"
    "$java" -cp "$gen" LoopGen "$seed" "$count" >"$tmp/src/vj/GenLoops.java" </dev/null ||
        { echo "FAIL: seed $seed: the generator failed"; exit 1; }
    "$javac" --release 8 -nowarn -d "$tmp/classes" "$tmp/src/vj/GenLoops.java" ||
        { echo "FAIL: seed $seed: javac failed"; exit 1; }
    out=$("$here/vmjit_check.sh" same --vm "$vm" --cp "$tmp/classes" "${copts[@]}" vj.GenLoops 2>&1) ||
        { echo "$out"; echo "FAIL: seed $seed ($count loops)"; exit 1; }
    echo "seed $seed: $count loops as interpreted"
done

#!/usr/bin/env bash
# Times each benchmark on vmrun (as the environment asks: interpreting unless the compiler is
# asked for), on vmrun with the compiler and every optimisation off (LUMORA_COMPILEOPT=NALL, a
# method compiled at its third call), and on the real i386 JVM interpreting (-Xint) and with
# its optimising compiler only (-XX:-TieredCompilation), all under the IA-32 emulator; checks
# that every run prints the interpreting JVM's result and prints one table.
#
#   bench/run.sh [-B build-dir] [name ...]
#
# Builds what is missing first (cmake --build). Without vmrun only the JVM column is filled.
# vmrun interprets unless the compiler is asked for in the environment, e.g.
#   LUMORA_COMPILEOPT=NALL VARDEN_MIXED_MODE_THRESHOLD=2 bench/run.sh ICallLoop
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
while getopts "B:" o; do
    case $o in
    B) build=$(realpath -m "$OPTARG") ;;
    *) echo "usage: bench/run.sh [-B build-dir] [name ...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

# name and arguments, sized for a few seconds each on the interpreting JVM under the emulator
benches=(
    "Hello"
    "Sieve 2000000 2"
    "NBody 120000"
    "NBodyLocals 50000"
    "SpectralNorm 100"
    "Fannkuch 9"
    "BinaryTrees 14"
    "StringHash 60000"
    "MatrixMul 160"
    "Calls 29"
    "ICallLoop 20000"
)
heap=-Xmx256m

mkdir -p "$build"
log=$build/bench-build.log
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" > "$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" --target bench_java > "$log" 2>&1 || { cat "$log"; exit 1; }
if ! cmake --build "$build" -j"$(nproc)" --target vmrun > "$build/bench-vmrun-build.log" 2>&1; then
    echo "note: vmrun could not be built (see $build/bench-vmrun-build.log)" >&2
fi
classes=$build/bench/classes
vmrun=$build/bin/vmrun
emu=$(command -v qemu-i386 || true)
[ -x "$vmrun" ] || vmrun=

now() { date +%s%N; }
# run OUTFILE command...: prints the wall time in seconds, or FAIL(status)
run() {
    local out=$1 s e rc
    shift
    s=$(now)
    "$@" > "$out" 2> "$out.err" < /dev/null
    rc=$?
    e=$(now)
    if [ $rc != 0 ]; then echo "FAIL($rc)"; return; fi
    awk -v ns=$((e - s)) 'BEGIN { printf "%.2f", ns / 1e9 }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-12s %-16s %10s %10s %12s %10s %8s  %s\n' benchmark arguments vmrun "vmrun NALL" "jvm32 -Xint" "jvm32 C2" \
    ratio result
for b in "${benches[@]}"; do
    read -r name args <<< "$b"
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    # shellcheck disable=SC2086 # args are words
    tj=$(run "$work/$name.jvm" "$root/scripts/jvm32" -Xint $heap -cp "$classes" "$name" $args)
    # shellcheck disable=SC2086
    tc=$(run "$work/$name.c2" "$root/scripts/jvm32" -XX:-TieredCompilation $heap -cp "$classes" "$name" $args)
    same=same
    cmp -s "$work/$name.jvm" "$work/$name.c2" || same=DIFFERENT
    tv=-
    tn=-
    ratio=-
    if [ -n "$vmrun" ]; then
        # shellcheck disable=SC2086
        tv=$(run "$work/$name.vm" $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        tn=$(LUMORA_COMPILEOPT=NALL VARDEN_MIXED_MODE_THRESHOLD=2 run "$work/$name.nall" $emu "$vmrun" $heap \
             -cp "$classes" "$name" $args)
        for o in vm nall; do
            cmp -s "$work/$name.jvm" "$work/$name.$o" || same=DIFFERENT
        done
        if [[ $tv != FAIL* && $tj != FAIL* ]]; then
            ratio=$(awk -v a="$tv" -v b="$tj" 'BEGIN { printf "%.2f", a / b }')
        fi
    fi
    printf '%-12s %-16s %10s %10s %12s %10s %8s  %s\n' "$name" "$args" "$tv" "$tn" "$tj" "$tc" "$ratio" "$same"
done
echo "times in seconds, one run each, start-up included (see Hello); ratio = vmrun / jvm32 -Xint;"
echo "result: whether every run printed what jvm32 -Xint printed"

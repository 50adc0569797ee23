#!/usr/bin/env bash
# Times each benchmark once on vmrun interpreting, once on vmrun with the compiler and every
# optimisation off (LUMORA_COMPILEOPT=NALL), once with method inlining back on (the options NALL
# stands for less NINLINING and NBCOPT, with NMI_CLASSFLOW), once with devirtualization on as well (that list
# less NCHA, NCHAPATCH, NCHAOPT, NPREEXISTENCE, NSEPARATE_RARE_PATH, NCLASSFLOW and NMI_CLASSFLOW), and on the
# real i386 JVM interpreting (-Xint) and
# with its optimising compiler only (-XX:-TieredCompilation), all under the IA-32 emulator;
# checks that every run prints what the interpreting JVM prints, and prints one table.
#
#   bench/run.sh [-B build-dir] [name ...]
#
# Builds what is missing first (cmake --build). Without vmrun only the JVM column is filled.
# The first vmrun column interprets unless the compiler is asked for in the environment, e.g.
#   LUMORA_COMPILEOPT=NALL VARDEN_MIXED_MODE_THRESHOLD=2 bench/run.sh ICallLoop
# BENCH_TIME=cpu times the processor time of each run instead of the wall time; BENCH_TIME=insns
# counts the guest instructions each run executes instead (millions; the emulator's plugin
# bench/icount.c, built for the host with cc), which the load of the machine does not disturb.
# the NALL column always runs with LUMORA_COMPILEOPT=NALL (and the rest of the environment).
# A benchmark that reports "ns per call: X" on standard error (Crossings) gets the cost of one
# call in each vmrun mode and their ratio in the last columns.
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
    "SmallCalls 60000"
    "SmallAllocs 20000 20"
    "Points 20000 20"
    "GuardedCalls 300"
    "ICallLoop 20000"
    "VCallLoop 20000"
    "Crossings into 3000000"
    "Crossings back 3000000"
    "Crossings lib 300000"
)
heap=-Xmx256m
# NALL's options (jit/vexa/util/options.cpp) less those that keep method inlining off
inl_copt="NQOPTIMIZE;NPSEUDOOP;NSCEVAL;NLDCTABLE;NSWOPT;NDUPLPCNTR;NSHRINKLVAR;NLOOPVERSIONING;NOBJHDRCACHE"
inl_copt+=";NSCHEDULE;NPRIVATIZE;NDATAFLOW;NMMI2JIT;NRECOMPILATION;NQUICKCOMPILE;NQIMPACT;NCHA;NCHAPATCH"
inl_copt+=";NDFPRIVATIZE;NINLINE_ARRAYCOPY;NSCC_CACHE;NSEPARATE_RARE_PATH;NQCONSTRAINTPROPA;NTRIVINLINING"
inl_copt+=";NQFSESCAPE;NIPA;NIPA_EA;NIPA_ST;IPA_PRECISE;NBUILTIN;NINLINENEW;NINLINECAST;NQCOMMONING_PUT;NRTA"
inl_copt+=";NEXCEPTION_CHK_XFORM;NCHAOPT;NLOOPINFO;NBBDFSSORT;NQDELAYEDINDEX;NQDUPREMOVE;NNEWDFS;NCOLORQUAD"
inl_copt+=";NINLINEJSR;NCUTRAREPATH;NCLASSFLOW;NQCLSINIT;NSPECIALIZED_OPT;NPREEXISTENCE;NINLINE_ATHROW"
inl_copt+=";NQCLASSFLOW_INLINING;NPROF_THROWCATCH;NDOPT;NMI_CLASSFLOW;NQCLASSFLOW"
# the same with devirtualization on: the class hierarchy, its guards, guard merging and rare paths
dv_copt=$(tr ';' '\n' <<< "$inl_copt" | grep -vx 'NCHA\|NCHAPATCH\|NCHAOPT\|NPREEXISTENCE\|NSEPARATE_RARE_PATH\|NCLASSFLOW\|NMI_CLASSFLOW' |
    paste -sd ';')

mkdir -p "$build"
log=$build/bench-build.log
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" > "$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build "$build" -j3 --target bench_java > "$log" 2>&1 || { cat "$log"; exit 1; }
if ! cmake --build "$build" -j3 --target vmrun > "$build/bench-vmrun-build.log" 2>&1; then
    echo "note: vmrun could not be built (see $build/bench-vmrun-build.log)" >&2
fi
classes=$build/bench/classes
vmrun=$build/bin/vmrun
emu=$(command -v qemu-i386 || true)
[ -x "$vmrun" ] || vmrun=

now() { date +%s%N; }
icount=
if [ "${BENCH_TIME:-wall}" = insns ]; then
    icount=$build/bench/icount.so
    mkdir -p "$build/bench"
    cc -shared -fPIC -O2 -o "$icount" "$root/bench/icount.c" || { echo "bench/icount.c does not build" >&2; exit 1; }
fi
# run OUTFILE command...: prints the wall time in seconds, or FAIL(status); with BENCH_TIME=cpu
# the processor time (user and system) of the command instead, which a machine loaded by other
# work disturbs far less (though it adds up every thread of a multi-threaded runtime)
run() {
    local out=$1 s e rc TIMEFORMAT='%U %S'
    shift
    s=$(now)
    if [ -n "$icount" ]; then
        rm -f "$out.insns"
        { time QEMU_PLUGIN="$icount,out=$out.insns" "$@" > "$out" 2> "$out.err" < /dev/null; } 2> "$out.time"
    else
        { time "$@" > "$out" 2> "$out.err" < /dev/null; } 2> "$out.time"
    fi
    rc=$?
    e=$(now)
    if [ $rc != 0 ]; then echo "FAIL($rc)"; return; fi
    if [ -n "$icount" ]; then
        if [ -s "$out.insns" ]; then awk '/^insns / { printf "%.1f", $2 / 1e6 }' "$out.insns"; else echo "FAIL(count)"; fi
    elif [ "${BENCH_TIME:-wall}" = cpu ]; then
        awk '{ printf "%.2f", $1 + $2 }' "$out.time"
    else
        awk -v ns=$((e - s)) 'BEGIN { printf "%.2f", ns / 1e9 }'
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# per_call FILE: the "ns per call" a run reported on standard error, or -
per_call() {
    local v
    v=$(sed -n 's/^ns per call: //p' "$1.err" 2>/dev/null | tail -1)
    echo "${v:--}"
}
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
number() { [[ $1 =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; }

printf '%-10s %-14s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s  %-9s %7s %7s %6s\n' benchmark arguments vmrun NALL inlined \
    devirt "jvm -Xint" "jvm C2" NALL/vm vm/jvm inl/NALL dv/inl result "call ns" "NALL ns" ratio
n=0
for b in "${benches[@]}"; do
    read -r name args <<< "$b"
    n=$((n + 1))
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    out=$work/$n
    # shellcheck disable=SC2086 # args are words
    tj=$(run "$out.jvm" "$root/scripts/jvm32" -Xint $heap -cp "$classes" "$name" $args)
    # shellcheck disable=SC2086
    tc=$(run "$out.c2" "$root/scripts/jvm32" -XX:-TieredCompilation $heap -cp "$classes" "$name" $args)
    tv=- tn=- ti=- td=- same=same rn=- rj=- ri=- rd=- cv=- cn=- rc=-
    cmp -s "$out.jvm" "$out.c2" || same=DIFFERENT
    if [ -n "$vmrun" ]; then
        # shellcheck disable=SC2086
        tv=$(run "$out.vm" $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        tn=$(run "$out.nall" env LUMORA_COMPILEOPT=NALL $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        ti=$(run "$out.inl" env LUMORA_COMPILEOPT="$inl_copt" $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        td=$(run "$out.dv" env LUMORA_COMPILEOPT="$dv_copt" $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        for o in vm nall inl dv; do
            cmp -s "$out.jvm" "$out.$o" || same=DIFFERENT
        done
        if number "$tv" && number "$tn"; then rn=$(ratio_of "$tn" "$tv"); fi
        if number "$tv" && number "$tj"; then rj=$(ratio_of "$tv" "$tj"); fi
        if number "$ti" && number "$tn"; then ri=$(ratio_of "$ti" "$tn"); fi
        if number "$td" && number "$ti"; then rd=$(ratio_of "$td" "$ti"); fi
        cv=$(per_call "$out.vm")
        cn=$(per_call "$out.nall")
        if number "$cv" && number "$cn"; then rc=$(ratio_of "$cn" "$cv"); fi
    fi
    printf '%-10s %-14s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s  %-9s %7s %7s %6s\n' "$name" "$args" "$tv" "$tn" "$ti" \
        "$td" "$tj" "$tc" "$rn" "$rj" "$ri" "$rd" "$same" "$cv" "$cn" "$rc"
done
if [ -n "$icount" ]; then
    echo "millions of guest instructions executed, one run each, start-up included (see Hello); NALL = vmrun with LUMORA_COMPILEOPT=NALL;"
else
    echo "times in seconds (${BENCH_TIME:-wall} time), one run each, start-up included (see Hello); NALL = vmrun with LUMORA_COMPILEOPT=NALL;"
fi
echo "inlined = vmrun with method inlining on as well (inl/NALL: the ratio of their times);"
echo "devirt = inlined with devirtualization on too (dv/inl: the ratio of their times);"
echo "jvm C2 = the i386 JVM with -XX:-TieredCompilation; NALL/vm and vm/jvm are ratios of those columns;"
echo "result: whether every run printed what jvm -Xint printed; call ns = the cost of one call a"
echo "benchmark measured itself (vmrun, then NALL), ratio = NALL ns / call ns"

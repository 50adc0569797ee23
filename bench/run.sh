#!/usr/bin/env bash
# Times each benchmark once on vmrun interpreting (-Djava.compiler=NONE), once on vmrun compiling
# under the default options (LUMORA_COMPILEOPT unset: every optimizer on; the options it gives when
# the environment sets it, e.g. the main job's "NDOPT_SCHEDULE;NCOLORQUAD"), once with every
# optimisation off (LUMORA_COMPILEOPT=NALL), and on the real i386 JVM interpreting (-Xint) and
# with its optimising compiler only (-XX:-TieredCompilation), all under the IA-32 emulator;
# checks that every run prints what the interpreting JVM prints, and prints one table.
#
#   bench/run.sh [-B build-dir] [-j jobs] [-t seconds] [name ...]
#   bench/run.sh -k [-B build-dir] [-j jobs] [-t seconds] [kernel ...]
#
# Every benchmark of the list below runs unless names are given; -j runs that many benchmarks at
# once (1 by default; the runs of one benchmark stay one after another), the table keeps the
# order of the list. Builds what is missing first (cmake --build). Without vmrun only the JVM columns are filled.
# -t (or BENCH_LIMIT) bounds each run to that many seconds (1800 by default, 0 for no bound): a run
# that takes longer is stopped, its cell reads TIMEOUT and its output is not compared.
# The rest of the environment goes to every vmrun run (VARDEN_MIXED_MODE_THRESHOLD, ...), e.g.
#   VARDEN_MIXED_MODE_THRESHOLD=2 bench/run.sh ICallLoop
# BENCH_TIME=cpu times the processor time of each run instead of the wall time; BENCH_TIME=insns
# counts the guest instructions each run executes instead (millions; the emulator's plugin
# bench/icount.c, built for the host with cc), which the load of the machine does not disturb.
# A benchmark that reports "ns per call: X" on standard error (Crossings) gets the cost of one
# call in the interpreting and the default vmrun runs and their ratio in the last columns.
#
# -k measures the loop kernels of bench/java/Kernels.java instead, per loop trip: each kernel
# runs at two sizes on our VM under the default options and with NDOPT added, on the i386 JVM's
# optimising compiler with SSE and with its x87 code (-XX:UseSSE=0), both compiling in the
# foreground (-Xbatch) under the emulator, and as its C twin (bench/c/kernels.c, gcc -O2 -m32);
# a cell is the difference of the guest instructions of the two sizes over the difference of
# their trips (BENCH_TIME=insns is implied), and the row says whether the Java runs agree.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
jobs=1
kernels=
limit=${BENCH_LIMIT:-1800}
usage() { echo "usage: bench/run.sh [-k] [-B build-dir] [-j jobs] [-t seconds] [name ...]" >&2; exit 2; }
[[ $limit =~ ^[0-9]+$ ]] || { echo "BENCH_LIMIT=$limit is not a number of seconds" >&2; exit 2; }
while getopts "B:j:t:k" o; do
    case $o in
    k) kernels=1 ;;
    B) build=$(realpath -m "$OPTARG") ;;
    j) [[ $OPTARG =~ ^[1-9][0-9]*$ ]] || usage; jobs=$OPTARG ;;
    t) [[ $OPTARG =~ ^[0-9]+$ ]] || usage; limit=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))

# name and arguments, sized for a few seconds each on the interpreting JVM under the emulator
benches=(
    "Hello"
    "Sieve 2000000 2"
    "NBody 120000"
    "NBodyLocals 50000"
    "NBodyArrays 2000000"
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
[ -z "$kernels" ] || BENCH_TIME=insns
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
    if [ "$limit" -gt 0 ]; then
        # the whole process group of the run goes when the time is up (SIGKILL 10 s later)
        set -- timeout -k 10 "$limit" "$@"
    fi
    s=$(now)
    if [ -n "$icount" ]; then
        rm -f "$out.insns"
        { time QEMU_PLUGIN="$icount,out=$out.insns" "$@" > "$out" 2> "$out.err" < /dev/null; } 2> "$out.time"
    else
        { time "$@" > "$out" 2> "$out.err" < /dev/null; } 2> "$out.time"
    fi
    rc=$?
    e=$(now)
    if [ "$limit" -gt 0 ] && { [ $rc = 124 ] || [ $rc = 137 ]; }; then echo TIMEOUT; return; fi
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
# the runs start there: a runtime that crashes leaves its report with the rest
cd "$work" || exit 1
# per_call FILE: the "ns per call" a run reported on standard error, or -
per_call() {
    local v
    v=$(sed -n 's/^ns per call: //p' "$1.err" 2>/dev/null | tail -1)
    echo "${v:--}"
}
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
number() { [[ $1 =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; }

# The loop kernels (-k): name and the two sizes in trips.
kernel_list=(
    "sumLength 1000 3000"
    "sumTo 1000 3000"
    "reused 1000 3000"
    "filter3 1000 3000"
    "squares 1000 3000"
    "squaresFloat 1000 3000"
    "dot 1000 3000"
    "recurrence 1000 3000"
    "recurrence2 1000 3000"
    "icall 1000 3000"
    "nbody 100 300"
    "nbodyArrays 100 300"
    "spectral 1000 3000"
    "constIndex 1000 3000"
    "stride3 1000 3000"
    "arraycopy 1000 3000"
    "filter4 1000 3000"
    "syncInc 1000 3000"
)
kernel_reps=200   # the measured calls of Kernels.java and kernels.c at each size
# insns OUT: the raw instruction count of a run that run() measured, or nothing
insns() { awk '/^insns / { print $2 }' "$1.insns" 2>/dev/null; }
# per_trip N1 N2 OUT1 OUT2 R1 R2: (count2 - count1) / (reps * (N2 - N1)), or what failed
per_trip() {
    local a b
    number "$5" || { echo "$5"; return; }
    number "$6" || { echo "$6"; return; }
    a=$(insns "$3") b=$(insns "$4")
    awk -v a="$a" -v b="$b" -v n=$((kernel_reps * ($2 - $1))) 'BEGIN { printf "%.1f", (b - a) / n }'
}
# kernel_row N NAME N1 N2: one kernel on every runtime at both sizes, one row of the table; the
# default and NDOPT cells also go to $work/N.cmp
kernel_row() {
    local n=$1 name=$2 n1=$3 n2=$4 out cells=() same=same tag cmd r1 r2 first=
    out=$work/$n
    local -A cmds=(
        [dflt]="env -u LUMORA_COMPILEOPT $emu $vmrun $heap -cp $classes Kernels"
        [ndopt]="env LUMORA_COMPILEOPT=NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD;NDOPT $emu $vmrun $heap -cp $classes Kernels"
        [c2]="env VEXA_JVM32_NATIVE=0 $root/scripts/jvm32 -XX:-TieredCompilation -Xbatch $heap -cp $classes Kernels"
        [x87]="env VEXA_JVM32_NATIVE=0 $root/scripts/jvm32 -XX:-TieredCompilation -XX:UseSSE=0 -Xbatch $heap -cp $classes Kernels"
        [gcc]="$emu $kernels_c"
    )
    for tag in dflt ndopt c2 x87 gcc; do
        cmd=${cmds[$tag]}
        if [ -z "$vmrun" ] && [[ $tag = dflt || $tag = ndopt ]]; then cells+=(-); continue; fi
        # shellcheck disable=SC2086 # the command is words
        r1=$(run "$out.$tag.1" $cmd "$name" "$n1")
        # shellcheck disable=SC2086
        r2=$(run "$out.$tag.2" $cmd "$name" "$n2")
        cells+=("$(per_trip "$n1" "$n2" "$out.$tag.1" "$out.$tag.2" "$r1" "$r2")")
        [ "$tag" = gcc ] && continue
        # the Java runs print the same results
        if [ -z "$first" ]; then first=$out.$tag; continue; fi
        for i in 1 2; do cmp -s "$first.$i" "$out.$tag.$i" || same=DIFFERENT; done
    done
    printf '%-13s %6s %6s %9s %9s %9s %9s %8s  %s\n' "$name" "$n1" "$n2" "${cells[@]}" "$same"
    echo "$name ${cells[0]} ${cells[1]}" > "$work/$n.cmp"
}
if [ -n "$kernels" ]; then
    kernels_c=$build/bench/kernels
    gcc -O2 -m32 -o "$kernels_c" "$root/bench/c/kernels.c" -lm || { echo "bench/c/kernels.c does not build" >&2; exit 1; }
    printf '%-13s %6s %6s %9s %9s %9s %9s %8s  %s\n' kernel trips1 trips2 default NDOPT "jvm C2" "C2 x87" "gcc -O2" result
    n=0
    for k in "${kernel_list[@]}"; do
        read -r name n1 n2 <<< "$k"
        n=$((n + 1))
        if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
        kernel_row "$n" "$name" "$n1" "$n2" > "$work/$n.row" &
    done
    wait
    for ((i = 1; i <= n; i++)); do
        [ -f "$work/$i.row" ] && cat "$work/$i.row"
    done
    # the default options must cost no more per trip than the same without the DAG optimizer
    for ((i = 1; i <= n; i++)); do
        [ -f "$work/$i.cmp" ] || continue
        read -r name d nd < "$work/$i.cmp"
        if number "$d" && number "$nd" && awk -v d="$d" -v nd="$nd" 'BEGIN { exit !(d > nd) }'; then
            echo "DEFAULT ABOVE NDOPT: $name costs $d a trip under the default options, $nd with NDOPT"
        fi
    done
    echo "guest instructions per loop trip: the difference of two runs of $kernel_reps calls each, at trips1 and"
    echo "trips2 trips a call, over the difference of their trips (start-up, warm-up and calls cancel out);"
    echo "default = our VM under the default options, NDOPT = the same with NDOPT added; jvm C2 = the i386"
    echo "JVM with -XX:-TieredCompilation (SSE), C2 x87 = with -XX:UseSSE=0 as well, both with -Xbatch;"
    echo "gcc -O2 = the C twin, gcc -O2 -m32; result: whether every Java run printed the same;"
    echo "a line DEFAULT ABOVE NDOPT names each kernel that the DAG optimizer makes slower"
    exit 0
fi

# bench_row N NAME ARGS...: runs one benchmark on every runtime and prints its row of the table
bench_row() {
    local n=$1 name=$2 out tj tc tv td tn same rd rj rc2 rn cv cdf rc o
    shift 2
    local args="$*"
    out=$work/$n
    # shellcheck disable=SC2086 # args are words
    tj=$(run "$out.jvm" "$root/scripts/jvm32" -Xint $heap -cp "$classes" "$name" $args)
    # shellcheck disable=SC2086
    tc=$(run "$out.c2" "$root/scripts/jvm32" -XX:-TieredCompilation $heap -cp "$classes" "$name" $args)
    tv=- td=- tn=- same=same rd=- rj=- rc2=- rn=- cv=- cdf=- rc=-
    # same_as RESULT FILE: compares a run's output with the interpreting JVM's, unless one of
    # them timed out (then the row says so)
    same_as() {
        if [ "$1" = TIMEOUT ] || [ "$tj" = TIMEOUT ]; then
            [ "$same" = DIFFERENT ] || same=TIMEOUT
        elif ! cmp -s "$out.jvm" "$2"; then
            same=DIFFERENT
        fi
    }
    same_as "$tc" "$out.c2"
    if [ -n "$vmrun" ]; then
        # shellcheck disable=SC2086
        tv=$(run "$out.vm" $emu "$vmrun" -Djava.compiler=NONE $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        td=$(run "$out.dflt" $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        # shellcheck disable=SC2086
        tn=$(run "$out.nall" env LUMORA_COMPILEOPT=NALL $emu "$vmrun" $heap -cp "$classes" "$name" $args)
        same_as "$tv" "$out.vm"
        same_as "$td" "$out.dflt"
        same_as "$tn" "$out.nall"
        if number "$tv" && number "$td"; then rd=$(ratio_of "$td" "$tv"); fi
        if number "$tv" && number "$tj"; then rj=$(ratio_of "$tv" "$tj"); fi
        if number "$td" && number "$tc"; then rc2=$(ratio_of "$td" "$tc"); fi
        if number "$td" && number "$tn"; then rn=$(ratio_of "$td" "$tn"); fi
        cv=$(per_call "$out.vm")
        cdf=$(per_call "$out.dflt")
        if number "$cv" && number "$cdf"; then rc=$(ratio_of "$cdf" "$cv"); fi
    fi
    printf '%-10s %-14s %8s %8s %8s %8s %8s %6s %6s %6s %7s  %-9s %7s %7s %6s\n' "$name" "$args" "$tv" "$td" "$tn" \
        "$tj" "$tc" "$rd" "$rj" "$rc2" "$rn" "$same" "$cv" "$cdf" "$rc"
}

printf '%-10s %-14s %8s %8s %8s %8s %8s %6s %6s %6s %7s  %-9s %7s %7s %6s\n' benchmark arguments vmrun default NALL \
    "jvm -Xint" "jvm C2" dflt/vm vm/jvm dflt/C2 dflt/NALL result "call ns" "dflt ns" ratio
n=0
selected=0
for b in "${benches[@]}"; do
    read -r name args <<< "$b"
    n=$((n + 1))
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    selected=$((selected + 1))
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    # shellcheck disable=SC2086 # args are words
    bench_row "$n" "$name" $args > "$work/$n.row" &
done
wait
for ((i = 1; i <= n; i++)); do
    [ -f "$work/$i.row" ] && cat "$work/$i.row"
done
[ "$selected" -gt 0 ] || echo "no benchmark named $*" >&2
if [ -n "$icount" ]; then
    echo "millions of guest instructions executed, one run each, start-up included (see Hello);"
else
    echo "times in seconds (${BENCH_TIME:-wall} time), one run each, start-up included (see Hello);"
fi
echo "vmrun = our VM interpreting; default = our VM compiling under the default options (which leave"
echo "transfers into a running method off: a loop in main, or in a method called fewer times than the"
echo "machine's countdown, stays interpreted), or under LUMORA_COMPILEOPT when the environment sets it;"
echo "NALL = our VM compiling with LUMORA_COMPILEOPT=NALL; jvm C2 = the i386 JVM with -XX:-TieredCompilation;"
echo "dflt/vm, vm/jvm, dflt/C2, dflt/NALL are ratios of those columns;"
echo "result: whether every run printed what jvm -Xint printed (TIMEOUT: a run ran past the limit); call ns = the cost of one call a"
echo "benchmark measured itself (vmrun, then default), ratio = dflt ns / call ns"

#!/usr/bin/env bash
# Random programs of loops, arrays, fields, exceptions, switches and calls (proggen/gen_program.py
# writes the class gen.P<SEED> of METHODS methods per seed), compiled, against the interpreter:
#   proggen_check.sh [--batch] "[EMULATOR] VMRUN" HOST_JAVA JAVAC "SEEDS" [CONFIG...]
# The interpreted run of each program is first checked against HOST_JAVA's run, then the program
# runs under each configuration (all four unless some are named) and vmjit_check.sh compares it with
# the interpreted run (output, errors, exit status) and checks from the compile history that every
# method m<k> was compiled and none given up:
#   dflt0  the default options (LUMORA_COMPILEOPT unset), every method compiled at its first call
#   full0  NMMI2JIT (every pass on, the DAG scheduler and slot colouring too), at the first call
#   dxfer  "NDOPT_SCHEDULE;NCOLORQUAD" at the third call, and a loop that jumps back twice in an
#          interpreted call goes on in compiled code (VARDEN_TRANSFER_THRESHOLD=2)
#   nall   NALL, at the third call
#   dxfer<N>  as dxfer, a loop going on in compiled code after N backward jumps (dxfer2 is dxfer)
#   nxfer<N>  "NALL;NMMI2JIT{none}{none}" at the third call, transfers after N backward jumps
# The transfers start where a frame's Nth backward jump falls: at threshold 2 mostly in a method's
# first loop; the generator's methods g<k> and s<k> read the threshold and run an empty loop first
# whose trips make the transfer start at a loop of theirs the generator chose (a threshold of a few
# hundred reaches every loop of their nests), and several thresholds move the transfers of the
# methods m<k> through their loops.
# With --batch the seeds' programs are compiled by one javac run and each configuration runs them
# all in one process (vmjit_check.sh batch: the machine's start and the class library's
# compilations paid once), each program's share of the output against its own interpreted run,
# the compile history against every seed's methods, the programs' main methods interpreted as
# when a program runs alone. A seed whose interpreted run ends with another status than 0 runs
# alone. A batch that stops early (a crash, a timeout) fails the entry and names the program it
# stopped in; the seeds after it then run alone, to tell which of them fail by themselves. A
# program without its share of the output in a batch that went on past it (its marker line,
# printed by code the machine compiles, missing or misnamed) fails.
# Every seed runs; the failures are listed at the end, each with its seed and configuration, which
# replay it alone (METHODS, 5 unless set in the environment, must be the same too):
#   proggen_check.sh "qemu-i386 build/bin/vmrun_g" build/tools/hostjava javac "$(seq 1 200)" dxfer
#   jit/tests/vmjit/proggen/gen_program.py SEED DIR     (writes the program to look at)
here=$(cd "$(dirname "$0")" && pwd)
batch=0
[ "$1" != --batch ] || { batch=1; shift; }
vm=$1 java=$2 javac=$3 seeds=$4
shift 4
configs=("$@")
# (the reference runs in a scratch folder)
case $java in /*) ;; */*) java=$PWD/$java ;; esac
[ ${#configs[@]} -gt 0 ] || configs=(dflt0 full0 dxfer nall)
for c in "${configs[@]}"; do
    case $c in dflt0 | full0 | dxfer | nall) ;;
    [dn]xfer[1-9]*) [[ ${c#?xfer} =~ ^[0-9]+$ ]] || { echo "proggen_check.sh: unknown configuration $c" >&2; exit 2; } ;;
    *) echo "proggen_check.sh: unknown configuration $c" >&2; exit 2 ;;
    esac
done
methods=${METHODS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/proggen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=()

# options <config>: the configuration's options of vmjit_check.sh in $args, its transfer threshold
# in $xfer
options() {
    case $1 in
    dflt0) args=(--threshold 0 --copt -) xfer= ;;
    full0) args=(--threshold 0 --copt NMMI2JIT) xfer= ;;
    dxfer) args=(--threshold 2 --copt "NDOPT_SCHEDULE;NCOLORQUAD") xfer=2 ;;
    nall) args=(--threshold 2 --copt NALL) xfer= ;;
    dxfer*) args=(--threshold 2 --copt "NDOPT_SCHEDULE;NCOLORQUAD") xfer=${1#dxfer} ;;
    nxfer*) args=(--threshold 2 --copt "NALL;NMMI2JIT{none}{none}") xfer=${1#nxfer} ;;
    esac
}

# generate <seed>...: the programs' sources in $tmp/src (and their method lists)
generate() {
    python3 "$here/proggen/gen_program.py" "$(IFS=,; echo "$*")" "$tmp/src" "$methods" && return 0
    echo "FAIL: seeds $*: the generator failed"
    failed+=("$* (generator)")
    return 1
}

# compile <seed>...: the programs' classes in $tmp/classes, with ProgramBatch under --batch
compile() {
    local s sources=()
    for s in "$@"; do sources+=("$tmp/src/gen/P$s.java"); done
    [ "$batch" = 0 ] || sources+=("$here/batch/ProgramBatch.java")
    "$javac" --release 8 -nowarn -d "$tmp/classes" "${sources[@]}"
}

# baseline <seed>: the interpreted run, checked against the host's, kept in $tmp/base/gen.P<seed>
baseline() {
    local out
    out=$("$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --ref "$java" \
          --baseline "$tmp/base/gen.P$1" "gen.P$1" 2>&1) && return 0
    echo "$out"
    echo "FAIL: seed $1: interpreted against $java"
    failed+=("$1 (interpreted)")
    return 1
}

# alone <seed> <config>: the program alone in one configuration
alone() {
    local seed=$1 c=$2 out
    options "$c"
    # (the transfer threshold goes through the environment: vmjit_check.sh --transfer would
    # also want every listed method compiled for a transfer, which not every method's loops make)
    if out=$(env ${xfer:+VARDEN_TRANSFER_THRESHOLD=$xfer} "$here/vmjit_check.sh" same --vm "$vm" \
             --cp "$tmp/classes" "${args[@]}" --baseline "$tmp/base/gen.P$seed" --list "$tmp/src/P$seed.methods" \
             "gen.P$seed" 2>&1); then
        echo "seed $seed $c: as interpreted"
    else
        echo "$out"
        echo "FAIL: seed $seed $c"
        failed+=("$seed $c")
    fi
}

# together <config> <seed>...: the programs in one process in one configuration; the seeds a
# batch that failed stopped before run alone
together() {
    local c=$1 out what p s
    shift
    local progs=() faults=() stopped=()
    for s in "$@"; do progs+=("gen.P$s=$tmp/src/P$s.methods"); done
    options "$c"
    rm -f "$tmp/failed"
    if ! out=$(env ${xfer:+VARDEN_TRANSFER_THRESHOLD=$xfer} "$here/vmjit_check.sh" batch --vm "$vm" \
               --cp "$tmp/classes" "${args[@]}" --baselines "$tmp/base" --failed "$tmp/failed" "${progs[@]}" 2>&1); then
        echo "$out"
        [ -s "$tmp/failed" ] || echo batch >"$tmp/failed"
    fi
    [ ! -f "$tmp/failed" ] || mapfile -t faults <"$tmp/failed"
    for s in "$@"; do
        what=
        for p in "${faults[@]}"; do
            case $p in "differs gen.P$s") what=differs ;; "stopped gen.P$s") what=stopped ;; esac
        done
        case $what in
        differs) echo "FAIL: seed $s $c"; failed+=("$s $c") ;;
        stopped) stopped+=("$s") ;;
        *) echo "seed $s $c: as interpreted" ;;
        esac
    done
    case " ${faults[*]} " in
    *" batch "*)
        echo "FAIL: seeds $* $c: the batch"
        failed+=("$* $c (the batch)")
        ;;
    *)
        # (a batch that ended as it should ran every program: none was stopped before)
        for s in "${stopped[@]}"; do echo "FAIL: seed $s $c: no share in a batch that ended"; failed+=("$s $c"); done
        stopped=()
        ;;
    esac
    for s in "${stopped[@]}"; do alone "$s" "$c"; done
}

if [ "$batch" = 1 ]; then
    mkdir -p "$tmp/src" "$tmp/classes"
    made=()
    for seed in $seeds; do made+=("$seed"); done
    generate "${made[@]}" || exit 1
    if ! compile "${made[@]}"; then
        # (one program that javac refuses: each on its own, to name it)
        ok=()
        for seed in "${made[@]}"; do
            rm -rf "$tmp/classes" && mkdir -p "$tmp/classes"
            if compile "$seed"; then ok+=("$seed"); else echo "FAIL: seed $seed: javac failed"; failed+=("$seed (javac)"); fi
        done
        rm -rf "$tmp/classes" && mkdir -p "$tmp/classes"
        made=("${ok[@]}")
        [ ${#made[@]} -eq 0 ] || compile "${made[@]}" || { echo "FAIL: javac failed"; exit 1; }
    fi
    batched=() by_itself=()
    for seed in "${made[@]}"; do
        baseline "$seed" || continue
        read -r rc <"$tmp/base/gen.P$seed/int.rc"
        if [ "$rc" = 0 ]; then batched+=("$seed"); else by_itself+=("$seed"); fi
    done
    for c in "${configs[@]}"; do
        [ ${#batched[@]} -eq 0 ] || together "$c" "${batched[@]}"
        for seed in "${by_itself[@]}"; do alone "$seed" "$c"; done
    done
else
    for seed in $seeds; do
        rm -rf "$tmp/src" "$tmp/classes" "$tmp/base"
        mkdir -p "$tmp/src" "$tmp/classes"
        generate "$seed" || continue
        if ! compile "$seed"; then
            echo "FAIL: seed $seed: javac failed"
            failed+=("$seed (javac)")
            continue
        fi
        baseline "$seed" || continue
        for c in "${configs[@]}"; do alone "$seed" "$c"; done
    done
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${#failed[@]} run(s) differ: $(printf '[%s] ' "${failed[@]}")"
    exit 1
fi
echo "seeds $(echo $seeds) as interpreted under ${configs[*]}"

#!/usr/bin/env bash
# Random float and double code under x87 register pressure, compiled, against the interpreter:
#   floatgen_check.sh [--batch] "[EMULATOR] VMRUN" HOST_JAVA JAVAC COUNT "SEEDS" [CONFIGURATION...]
# For each seed, floatgen/FloatGen.java writes a class of COUNT methods (vj.GenFloats, named
# vj.GenFloats<seed> here so that the programs of several seeds live side by side); it is compiled
# with JAVAC --release 8 and run interpreted (-Djava.compiler=NONE), which must print what
# HOST_JAVA prints, then run by vmjit_check.sh in each configuration against that interpreted run
# (output, exception messages, both arrays), the compile history showing every method m<k>
# compiled and no method of the class failing a compilation. The configurations, all of them
# without CONFIGURATION, "/N" the threshold (VARDEN_MIXED_MODE_THRESHOLD: 0 compiles a method at
# its first call, 2 at its third):
#   default/0  default/2   the default options, spelled out (the compiler takes the same string
#                          when LUMORA_COMPILEOPT is unset; vmjit_check.sh always sets it)
#   NMMI2JIT/0 NMMI2JIT/2  every pass, the DAG scheduler and slot colouring among them
#   NALL/0     NALL/2      every optional pass off
#   transfer/0 transfer/2  NDOPT_SCHEDULE;NCOLORQUAD, a loop going on in compiled code after two
#                          backward jumps (VARDEN_TRANSFER_THRESHOLD=2; at 2 each m<k> must have
#                          been compiled for such a transfer, its first loop running in its first
#                          call)
# With --batch the seeds' programs are compiled by one javac run and each configuration runs them
# all in one process (vmjit_check.sh batch: the machine's start and the class library's
# compilations paid once), each program's share of the output against its own interpreted run,
# the compile history against every seed's methods; at the first call the programs' main methods
# stay interpreted, as when a program runs alone. transfer/0, where a program alone has main's
# loops go on in compiled code (a batch would compile main at its call), runs each program alone.
# A batch that stops early (a crash, a timeout) fails the entry and names the program it stopped
# in; the seeds after it then run alone, to tell which of them fail by themselves. A program
# without its share of the output in a batch that went on past it (its marker line, printed by
# code the machine compiles, missing or misnamed) fails.
# Every seed runs in every configuration; each failure prints the seed, the configuration and the
# command that replays it, and the script fails at the end if one did. FLOATGEN_KEEP=DIR in the
# environment keeps the source of each failing seed as DIR/<seed>/vj/GenFloats<seed>.java;
# FLOATGEN_VARIANT=wide|nest|handler|deep has the generator lean its methods that way. More seeds
# by hand (both builds, at most three at once on a shared machine):
#   seq 100 400 | xargs -P3 -I{} jit/tests/vmjit/floatgen_check.sh \
#       "qemu-i386-static build/bin/vmrun_g" build/tools/hostjava javac 4 {}
batch=0
[ "$1" != --batch ] || { batch=1; shift; }
vm=$1 java=$2 javac=$3 count=$4 seeds=$5
shift 5
# (the reference runs in a scratch folder)
case $java in */*) java=$(realpath "$java") ;; esac
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/floatgen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
defaults="NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD"
all="default/0 default/2 NMMI2JIT/0 NMMI2JIT/2 NALL/0 NALL/2 transfer/0 transfer/2"
configs=${*:-$all}
for c in $configs; do
    case " $all " in *" $c "*) ;; *) echo "floatgen_check.sh: unknown configuration $c" >&2; exit 2 ;; esac
done
failures=()

# options <configuration>: vmjit_check.sh's options of the configuration in $args (without the
# programs' lists and interpreted runs), the environment in $envs, the option string in $copt
options() {
    local name=${1%/*} threshold=${1#*/}
    args=(--threshold "$threshold" --none-failed) envs=()
    case $name in
    default) copt=$defaults ;;
    transfer)
        copt="NDOPT_SCHEDULE;NCOLORQUAD"
        # (at threshold 0 nothing runs interpreted long enough to want a transfer compilation)
        if [ "$threshold" = 0 ]; then envs=(VARDEN_TRANSFER_THRESHOLD=2); else args+=(--transfer 2); fi
        ;;
    *) copt=$name ;;
    esac
    args+=(--listed-copt "$copt")
}

# failure <seed> <configuration>: the failure named, with the command that replays it
failure() {
    local seed=$1 c=$2
    options "$c"
    echo "FAIL: seed $seed, configuration $c (LUMORA_COMPILEOPT=\"$copt\", threshold ${c#*/}${envs[*]:+, ${envs[*]}})"
    echo "  replay: ${FLOATGEN_VARIANT:+FLOATGEN_VARIANT=$FLOATGEN_VARIANT }$0 \"$vm\" $java $javac $count $seed $c"
    failures+=("seed $seed $c")
    bad[$seed]+=" $c"
    if [ -n "${FLOATGEN_KEEP:-}" ]; then
        mkdir -p "$FLOATGEN_KEEP/$seed/vj"
        cp "$tmp/src/vj/GenFloats$seed.java" "$FLOATGEN_KEEP/$seed/vj/"
    fi
}

# alone <seed> <configuration>: one compiled run against the interpreted run kept in
# $tmp/base/vj.GenFloats<seed>
alone() {
    local seed=$1 c=$2 out
    options "$c"
    out=$(env "${envs[@]}" "$here/vmjit_check.sh" same --vm "$vm" --cp "$tmp/classes" "${args[@]}" \
          --list "$tmp/src/GenFloats$seed.methods" --baseline "$tmp/base/vj.GenFloats$seed" vj.GenFloats$seed 2>&1) &&
        return 0
    echo "$out" | head -60
    failure "$seed" "$c"
}

# together <configuration> <seed>...: the programs in one process; the seeds a batch that failed
# stopped before run alone
together() {
    local c=$1 out f s
    shift
    local progs=() faults=() stopped=()
    for s in "$@"; do progs+=("vj.GenFloats$s=$tmp/src/GenFloats$s.methods"); done
    options "$c"
    rm -f "$tmp/failed"
    if ! out=$(env "${envs[@]}" "$here/vmjit_check.sh" batch --vm "$vm" --cp "$tmp/classes" "${args[@]}" \
               --baselines "$tmp/base" --failed "$tmp/failed" "${progs[@]}" 2>&1); then
        echo "$out" | head -120
        [ -s "$tmp/failed" ] || echo batch >"$tmp/failed"
    fi
    [ ! -f "$tmp/failed" ] || mapfile -t faults <"$tmp/failed"
    for f in "${faults[@]}"; do
        case $f in
        "differs vj.GenFloats"*) failure "${f#differs vj.GenFloats}" "$c" ;;
        "stopped vj.GenFloats"*) stopped+=("${f#stopped vj.GenFloats}") ;;
        batch)
            echo "FAIL: seeds $*, configuration $c: the batch"
            failures+=("seeds $* $c (the batch)")
            for s in "$@"; do bad[$s]+=" $c(batch)"; done
            ;;
        esac
    done
    # (a batch that ended as it should ran every program: none was stopped before)
    case " ${faults[*]} " in
    *" batch "*) ;;
    *) for s in "${stopped[@]}"; do echo "  no share in a batch that ended"; failure "$s" "$c"; done; stopped=() ;;
    esac
    for s in "${stopped[@]}"; do alone "$s" "$c"; done
}

# The generator: compiled by the build when VMJIT_GENERATORS (environment) names its classes, else
# launched from its source.
generator=("$here/floatgen/FloatGen.java")
[ ! -r "${VMJIT_GENERATORS:-}/FloatGen.class" ] || generator=(-cp "$VMJIT_GENERATORS" FloatGen)

# prepare <seed>...: each seed's program written, compiled (by one javac run, with ProgramBatch
# under --batch) and run interpreted against the host's run, kept in $tmp/base/vj.GenFloats<seed>
prepare() {
    local seed out sources=()
    rm -rf "$tmp/src" "$tmp/classes" "$tmp/base"
    mkdir -p "$tmp/src/vj" "$tmp/classes"
    for seed in "$@"; do
        "$java" "${generator[@]}" "$seed" "$count" ${FLOATGEN_VARIANT:-} </dev/null |
            sed "s/^public class GenFloats {\$/public class GenFloats$seed {/" >"$tmp/src/vj/GenFloats$seed.java" &&
            [ "${PIPESTATUS[0]}" = 0 ] || { echo "FAIL: seed $seed: the generator failed"; exit 1; }
        sed -n "s/^    static String \\(m[0-9]*\\)(.*/{vj\\/GenFloats$seed}{\\1}/p" "$tmp/src/vj/GenFloats$seed.java" \
            >"$tmp/src/GenFloats$seed.methods"
        sources+=("$tmp/src/vj/GenFloats$seed.java")
    done
    [ "$batch" = 0 ] || sources+=("$here/batch/ProgramBatch.java")
    "$javac" --release 8 -nowarn -d "$tmp/classes" "${sources[@]}" || { echo "FAIL: seeds $*: javac failed"; exit 1; }
    for seed in "$@"; do
        out=$("$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --ref "$java" \
              --baseline "$tmp/base/vj.GenFloats$seed" vj.GenFloats$seed 2>&1) ||
            { echo "$out"; echo "FAIL: seed $seed: the interpreted run is not the host's"; exit 1; }
    done
}

# report <seed>: how the seed's program fared in every configuration
report() {
    if [ -z "${bad[$1]:-}" ]; then
        echo "seed $1 ($count methods): as interpreted in $configs"
    else
        echo "seed $1 ($count methods): failed in${bad[$1]}"
    fi
}

declare -A bad=()
if [ "$batch" = 1 ]; then
    all_seeds=()
    for seed in $seeds; do all_seeds+=("$seed"); done
    prepare "${all_seeds[@]}"
    batched=() by_itself=()
    for seed in "${all_seeds[@]}"; do
        read -r rc <"$tmp/base/vj.GenFloats$seed/int.rc"
        if [ "$rc" = 0 ]; then batched+=("$seed"); else by_itself+=("$seed"); fi
    done
    for c in $configs; do
        if [ "$c" = transfer/0 ]; then
            for seed in "${batched[@]}"; do alone "$seed" "$c"; done
        elif [ ${#batched[@]} -gt 0 ]; then
            together "$c" "${batched[@]}"
        fi
        for seed in "${by_itself[@]}"; do alone "$seed" "$c"; done
    done
    for seed in "${all_seeds[@]}"; do report "$seed"; done
else
    for seed in $seeds; do
        prepare "$seed"
        for c in $configs; do alone "$seed" "$c"; done
        report "$seed"
    done
fi
if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAIL: %s\n' "${failures[@]}"
    exit 1
fi

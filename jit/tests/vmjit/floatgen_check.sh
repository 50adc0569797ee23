#!/usr/bin/env bash
# Random float and double code under x87 register pressure, compiled, against the interpreter:
#   floatgen_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC COUNT "SEEDS" [CONFIGURATION...]
# For each seed, floatgen/FloatGen.java writes vj.GenFloats with COUNT methods; it is compiled with
# JAVAC --release 8 and run interpreted (-Djava.compiler=NONE), which must print what HOST_JAVA
# prints, then run by vmjit_check.sh in each configuration against that interpreted run (output,
# exception messages, both arrays), the compile history showing every method m<k> compiled and no
# method of the class failing a compilation. The configurations, all of them without
# CONFIGURATION, "/N" the threshold (VARDEN_MIXED_MODE_THRESHOLD: 0 compiles a method at its first
# call, 2 at its third):
#   default/0  default/2   the default options, spelled out (the compiler takes the same string
#                          when LUMORA_COMPILEOPT is unset; vmjit_check.sh always sets it)
#   NMMI2JIT/0 NMMI2JIT/2  every pass, the DAG scheduler and slot colouring among them
#   NALL/0     NALL/2      every optional pass off
#   transfer/0 transfer/2  NDOPT_SCHEDULE;NCOLORQUAD, a loop going on in compiled code after two
#                          backward jumps (VARDEN_TRANSFER_THRESHOLD=2; at 2 each m<k> must have
#                          been compiled for such a transfer, its first loop running in its first
#                          call)
# Every seed runs in every configuration; each failure prints the seed, the configuration and the
# command that replays it, and the script fails at the end if one did. FLOATGEN_KEEP=DIR in the
# environment keeps the source of each failing seed as DIR/<seed>/vj/GenFloats.java;
# FLOATGEN_VARIANT=wide|nest|handler|deep has the generator lean its methods that way. More seeds
# by hand (both builds, at most three at once on a shared machine):
#   seq 100 400 | xargs -P3 -I{} jit/tests/vmjit/floatgen_check.sh \
#       "qemu-i386-static build/bin/vmrun_g" build/tools/hostjava javac 4 {}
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

# config <seed> <configuration>: one compiled run against the interpreted run kept in $tmp/int
config() {
    local seed=$1 c=$2 name=${2%/*} threshold=${2#*/} copt out
    local args=(--threshold "$threshold" --none-failed --list "$tmp/list.txt" --baseline "$tmp/int")
    local envs=()
    case $name in
    default) copt=$defaults ;;
    transfer)
        copt="NDOPT_SCHEDULE;NCOLORQUAD"
        # (at threshold 0 nothing runs interpreted long enough to want a transfer compilation)
        if [ "$threshold" = 0 ]; then envs=(VARDEN_TRANSFER_THRESHOLD=2); else args+=(--transfer 2); fi
        ;;
    *) copt=$name ;;
    esac
    if out=$(env "${envs[@]}" "$here/vmjit_check.sh" same --vm "$vm" --cp "$tmp/classes" --listed-copt "$copt" \
                 "${args[@]}" vj.GenFloats 2>&1); then
        return 0
    fi
    echo "$out" | head -60
    echo "FAIL: seed $seed, configuration $c (LUMORA_COMPILEOPT=\"$copt\", threshold $threshold${envs[*]:+, ${envs[*]}})"
    echo "  replay: ${FLOATGEN_VARIANT:+FLOATGEN_VARIANT=$FLOATGEN_VARIANT }$0 \"$vm\" $java $javac $count $seed $c"
    failures+=("seed $seed $c")
    if [ -n "${FLOATGEN_KEEP:-}" ]; then
        mkdir -p "$FLOATGEN_KEEP/$seed/vj"
        cp "$tmp/src/vj/GenFloats.java" "$FLOATGEN_KEEP/$seed/vj/"
    fi
    return 1
}

# The generator: compiled by the build when VMJIT_GENERATORS (environment) names its classes, else
# launched from its source.
generator=("$here/floatgen/FloatGen.java")
[ ! -r "${VMJIT_GENERATORS:-}/FloatGen.class" ] || generator=(-cp "$VMJIT_GENERATORS" FloatGen)
for seed in $seeds; do
    rm -rf "$tmp/src" "$tmp/classes" "$tmp/int"
    mkdir -p "$tmp/src/vj" "$tmp/classes"
    "$java" "${generator[@]}" "$seed" "$count" ${FLOATGEN_VARIANT:-} >"$tmp/src/vj/GenFloats.java" </dev/null ||
        { echo "FAIL: seed $seed: the generator failed"; exit 1; }
    "$javac" --release 8 -nowarn -d "$tmp/classes" "$tmp/src/vj/GenFloats.java" ||
        { echo "FAIL: seed $seed: javac failed"; exit 1; }
    sed -n 's/^    static String \(m[0-9]*\)(.*/{vj\/GenFloats}{\1}/p' "$tmp/src/vj/GenFloats.java" >"$tmp/list.txt"
    out=$("$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --ref "$java" --baseline "$tmp/int" \
              vj.GenFloats 2>&1) ||
        { echo "$out"; echo "FAIL: seed $seed: the interpreted run is not the host's"; exit 1; }
    bad=
    for c in $configs; do
        config "$seed" "$c" || bad="$bad $c"
    done
    if [ -z "$bad" ]; then
        echo "seed $seed ($count methods): as interpreted in $configs"
    else
        echo "seed $seed ($count methods): failed in$bad"
    fi
done
if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAIL: %s\n' "${failures[@]}"
    exit 1
fi

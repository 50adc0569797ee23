#!/usr/bin/env bash
# Random programs written as class files (classgen/gen_classes.py: bytecode javac never writes,
# assembled by jasmin at class version 46), compiled, against the interpreter:
#   classgen_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC "SEEDS" [CONFIG...]
# The seeds' programs (cg.C<seed>, METHODS test methods each, 6 unless set) are assembled once and
# first run on HOST_JAVA, which verifies every class it loads: a program whose classes it rejects
# (VerifyError or ClassFormatError in its output) is discarded, named and counted, not a failure.
# Each other program runs interpreted (-Djava.compiler=NONE; a chunk of them to a process, each
# alone when that process fails) and must print exactly what HOST_JAVA printed; then under each configuration (all five unless some are named) the programs
# run CLASSGEN_CHUNK (8 unless set) to a process (vmjit_check.sh batch, ProgramBatch), each
# program's share of the output against its interpreted run, and the compile history must show
# every test method compiled or given up with a reason (never attempted, or failed without one,
# fails):
#   dflt0  the default options (LUMORA_COMPILEOPT unset), every method compiled at its first call
#   full0  NMMI2JIT (every pass on, the DAG scheduler and slot colouring too), at the first call
#   dxfer  "NDOPT_SCHEDULE;NCOLORQUAD" at the third call, and a loop that jumps back twice in an
#          interpreted call goes on in compiled code (VARDEN_TRANSFER_THRESHOLD=2)
#   nall   NALL, at the third call
#   dflt2  the default options at the third call
#   dxfer<N>  as dxfer, a loop going on in compiled code after N backward jumps (dxfer2 is dxfer)
#   nxfer<N>  "NALL;NMMI2JIT{none}{none}" at the third call, transfers after N backward jumps
# A transfer starts where a frame's Nth backward jump falls: several thresholds move it through
# the loops of a nest (at threshold 2 it starts in a method's first loop that jumps back twice).
# Each run is bounded (CLASSGEN_TIMEOUT seconds, 300 unless set): a hang fails as the crash of
# the program it was running. A program whose share differs, or which the process never reached
# although the process ended normally, fails; the programs after one that ended the process run on
# in a new process. On the debug build (vmrun_g) a failed check ends the process: its program fails.
# JASMIN names the assembler (jasmin on the PATH unless set); CLASSGEN_WITHOUT leaves shapes out of
# the generated programs (gen_classes.py's header lists them), to look past faults already known.
# Every failure is listed at the end with its seed and configuration; CLASSGEN_KEEP=DIR keeps the
# sources of each failing seed in DIR/<seed>. A seed replays alone, and the generator writes one
# seed's program to a folder to look at:
#   classgen_check.sh "qemu-i386 build/bin/vmrun_g" build/tools/hostjava javac 17 dflt0
#   jit/tests/vmjit/classgen/gen_classes.py 17 /tmp/c17
# and classgen/reduce.py cuts a failing seed down to one method and the fewest lines that still
# fail the same way (its header shows how).
here=$(cd "$(dirname "$0")" && pwd)
vm=$1 java=$2 javac=$3 seeds=$4
shift 4
configs=("$@")
# (the reference runs in a scratch folder)
case $java in /*) ;; */*) java=$PWD/$java ;; esac
[ ${#configs[@]} -gt 0 ] || configs=(dflt0 full0 dxfer nall dflt2)
for c in "${configs[@]}"; do
    case $c in dflt0 | full0 | dxfer | nall | dflt2) ;;
    [dn]xfer[1-9]*) [[ ${c#?xfer} =~ ^[0-9]+$ ]] || { echo "classgen_check.sh: unknown configuration $c" >&2; exit 2; } ;;
    *) echo "classgen_check.sh: unknown configuration $c" >&2; exit 2 ;;
    esac
done
methods=${METHODS:-6} chunk=${CLASSGEN_CHUNK:-8} bound=${CLASSGEN_TIMEOUT:-300}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/classgen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$here/batch_lib.sh"
failed=() discarded=()
mkdir -p "$tmp/src" "$tmp/classes" "$tmp/ref" "$tmp/base" "$tmp/cwd"

# options <config>: the configuration's options of vmjit_check.sh in $args, its transfer threshold
# in $xfer
options() {
    case $1 in
    dflt0) args=(--threshold 0 --copt -) xfer= ;;
    full0) args=(--threshold 0 --copt NMMI2JIT) xfer= ;;
    dxfer) args=(--threshold 2 --copt "NDOPT_SCHEDULE;NCOLORQUAD") xfer=2 ;;
    nall) args=(--threshold 2 --copt NALL) xfer= ;;
    dflt2) args=(--threshold 2 --copt -) xfer= ;;
    dxfer*) args=(--threshold 2 --copt "NDOPT_SCHEDULE;NCOLORQUAD") xfer=${1#dxfer} ;;
    nxfer*) args=(--threshold 2 --copt "NALL;NMMI2JIT{none}{none}") xfer=${1#nxfer} ;;
    esac
}

fail() { # fail <seed> <what>
    echo "FAIL: seed $1 $2"
    failed+=("$1 $2")
    if [ -n "${CLASSGEN_KEEP:-}" ]; then
        mkdir -p "$CLASSGEN_KEEP/$1"
        cp "$tmp/src/cg/C$1"*.j "$CLASSGEN_KEEP/$1/"
    fi
}

# reference <seed>...: HOST_JAVA's run of each program, its share of one process kept as
# $tmp/ref/cg.C<seed>/int.*; a process that did not end normally runs its programs alone
reference() {
    local s mains=() d=$tmp/ref/split
    for s in "$@"; do mains+=("cg.C$s"); done
    rm -rf "$d" && mkdir -p "$d"
    (cd "$tmp/cwd" && timeout -k 5 "$bound" $java -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow \
        -cp "$tmp/classes" ProgramBatch "${mains[@]}") >"$tmp/ref/out" 2>"$tmp/ref/err" </dev/null
    local rc=$?
    batch_split "$tmp/ref/out" "$tmp/ref/err" "$d"
    local alone=0
    batch_ended "$d" "$rc" >/dev/null || alone=1
    for s in "$@"; do
        local k=$tmp/ref/cg.C$s
        mkdir -p "$k"
        if [ "$alone" = 1 ]; then
            (cd "$tmp/cwd" && timeout -k 5 "$bound" $java -XX:-ShowCodeDetailsInExceptionMessages \
                -XX:-OmitStackTraceInFastThrow -cp "$tmp/classes" "cg.C$s") >"$k/int.out" 2>"$k/int.err" </dev/null
            echo $? >"$k/int.rc"
        else
            cp "$d/cg.C$s.out" "$k/int.out" && cp "$d/cg.C$s.err" "$k/int.err" && echo 0 >"$k/int.rc"
        fi
    done
}

# interpreted <seed>...: the interpreted runs of the programs, kept as $tmp/base/cg.C<seed>/int.*
# when each is what the reference printed: a process of the chunk, its shares against the
# reference's; a process that did not end normally (or a share that differs) has its programs run
# alone by vmjit_check.sh baseline; the seeds whose interpreted run is kept go into $kept
interpreted() {
    local s d=$tmp/base/split out rc
    local mains=()
    for s in "$@"; do mains+=("cg.C$s"); done
    rm -rf "$d" && mkdir -p "$d"
    (cd "$tmp/cwd" && timeout -k 5 "$bound" $vm -Djava.compiler=NONE -cp "$tmp/classes" ProgramBatch "${mains[@]}") \
        >"$tmp/base/out" 2>"$tmp/base/err" </dev/null
    rc=$?
    batch_split "$tmp/base/out" "$tmp/base/err" "$d"
    local ended=1
    batch_ended "$d" "$rc" >/dev/null || ended=0
    for s in "$@"; do
        local k=$tmp/ref/cg.C$s b=$tmp/base/cg.C$s
        if [ "$ended" = 1 ] && cmp -s "$d/cg.C$s.out" "$k/int.out" && cmp -s "$d/cg.C$s.err" "$k/int.err"; then
            mkdir -p "$b" && cp "$k/int.out" "$k/int.err" "$k/int.rc" "$b/"
            kept+=("$s")
            continue
        fi
        if ! out=$("$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --against "$k" --timeout "$bound" \
                   --baseline "$b" "cg.C$s" 2>&1); then
            echo "$out"
            fail "$s" "interpreted"
            continue
        fi
        kept+=("$s")
    done
}

# together <config> <seed>...: the programs in processes of the configuration, each program that
# differs failing; the programs after one that ended its process run again in a new one
together() {
    local c=$1 out p s f rest faults ended progs
    shift
    local pending=("$@")
    options "$c"
    while [ ${#pending[@]} -gt 0 ]; do
        progs=()
        for s in "${pending[@]}"; do progs+=("cg.C$s=$tmp/src/C$s.methods"); done
        rm -f "$tmp/failed"
        out=$(env ${xfer:+VARDEN_TRANSFER_THRESHOLD=$xfer} "$here/vmjit_check.sh" batch --vm "$vm" \
              --cp "$tmp/classes" "${args[@]}" --may-give-up --timeout "$bound" --baselines "$tmp/base" \
              --failed "$tmp/failed" "${progs[@]}" 2>&1)
        faults=()
        [ ! -f "$tmp/failed" ] || mapfile -t faults <"$tmp/failed"
        # the process ended before its end line (a crash, a hang cut by the bound, an exit), or with
        # another status: the programs it never reached run again; any other fault of the batch as a
        # whole (output outside the shares, a history fault of no program) fails every program
        ended=1 whole=0
        case " ${faults[*]} " in *" batch "*) whole=1 ;; esac
        if echo "$out" | grep -qE 'the batch ended with status ([1-9][0-9]*|0, before its end line)'; then
            ended=0 whole=0
        fi
        # (after a process that ended early, its unreached programs' methods are "not compiled": left out)
        [ ${#faults[@]} -eq 0 ] || echo "$out" | grep -v ' gave up: ' |
            if [ "$ended" = 0 ]; then grep -v '^not compiled: '; else cat; fi | head -150
        rest=()
        local progress=0
        for s in "${pending[@]}"; do
            f=
            for p in "${faults[@]}"; do
                case $p in "differs cg.C$s") f=differs ;; "stopped cg.C$s") f=stopped ;; esac
            done
            case $f in
            differs)
                progress=1
                fail "$s" "$c"
                ;;
            stopped)
                if [ "$ended" = 1 ]; then
                    echo "FAIL: cg.C$s: no share of its own in a process that ended normally"
                    fail "$s" "$c (stopped)"
                else
                    rest+=("$s")
                fi
                ;;
            *)
                progress=1
                if [ "$whole" = 1 ]; then
                    fail "$s" "$c (the batch)"
                else
                    echo "seed $s $c: as interpreted"
                fi
                ;;
            esac
        done
        if [ "$ended" = 0 ] && [ "$progress" = 0 ]; then
            echo "$out" | tail -30
            for s in "${rest[@]}"; do fail "$s" "$c (the process)"; done
            rest=()
        fi
        [ -z "$out" ] || echo "$out" | grep -E ' gave up: ' | sed 's/^/  /'
        pending=("${rest[@]}")
    done
}

made=()
for seed in $seeds; do made+=("$seed"); done
if ! python3 "$here/classgen/gen_classes.py" "$(IFS=,; echo "${made[*]}")" "$tmp/src" "$methods"; then
    echo "FAIL: seeds ${made[*]}: the generator failed"
    exit 1
fi
"$javac" -nowarn --release 8 -d "$tmp/classes" "$here/classgen/Rt.java" "$here/batch/ProgramBatch.java" ||
    { echo "FAIL: javac failed"; exit 1; }
if ! "${JASMIN:-jasmin}" -d "$tmp/classes" "$tmp/src"/cg/*.j >"$tmp/jasmin.log" 2>&1; then
    tail -20 "$tmp/jasmin.log"
    echo "FAIL: jasmin rejected the generated sources of seeds ${made[*]}"
    exit 1
fi
# the reference, a process per chunk; the programs it rejects left out
kept=()
for ((i = 0; i < ${#made[@]}; i += chunk)); do
    reference "${made[@]:i:chunk}"
done
verified=()
for seed in "${made[@]}"; do
    k=$tmp/ref/cg.C$seed
    if grep -qE 'java\.lang\.(VerifyError|ClassFormatError)' "$k/int.out" "$k/int.err"; then
        echo "seed $seed: discarded, the reference rejects a class: $(grep -hoE -m1 'java\.lang\.(VerifyError|ClassFormatError).*' "$k/int.out" "$k/int.err" | head -1)"
        discarded+=("$seed")
        continue
    fi
    verified+=("$seed")
done
for ((i = 0; i < ${#verified[@]}; i += chunk)); do
    interpreted "${verified[@]:i:chunk}"
done
for c in "${configs[@]}"; do
    for ((i = 0; i < ${#kept[@]}; i += chunk)); do
        together "$c" "${kept[@]:i:chunk}"
    done
done
echo "classgen: ${#made[@]} seeds, ${#discarded[@]} discarded by the reference${discarded[0]:+ ($(echo ${discarded[*]}))}," \
     "${#failed[@]} failed run(s) under ${configs[*]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${#failed[@]} run(s) differ: $(printf '[%s] ' "${failed[@]}")"
    exit 1
fi
echo "seeds $(echo $seeds) as interpreted under ${configs[*]}"

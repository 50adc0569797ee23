#!/usr/bin/env bash
# Random programs of loops, arrays, fields, exceptions, switches and calls (proggen/gen_program.py
# writes the class gen.P<SEED> of METHODS methods per seed), compiled, against the interpreter:
#   proggen_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC "SEEDS" [CONFIG...]
# The interpreted run of each program is first checked against HOST_JAVA's run, then the program
# runs under each configuration (all four unless some are named) and vmjit_check.sh compares it with
# the interpreted run (output, errors, exit status) and checks from the compile history that every
# method m<k> was compiled and none given up:
#   dflt0  the default options (LUMORA_COMPILEOPT unset), every method compiled at its first call
#   full0  NMMI2JIT (every pass on, the DAG scheduler and slot colouring too), at the first call
#   dxfer  "NDOPT_SCHEDULE;NCOLORQUAD" at the third call, and a loop that jumps back twice in an
#          interpreted call goes on in compiled code (VARDEN_TRANSFER_THRESHOLD=2)
#   nall   NALL, at the third call
# Every seed runs; the failures are listed at the end, each with its seed and configuration, which
# replay it alone (METHODS, 5 unless set in the environment, must be the same too):
#   proggen_check.sh "qemu-i386 build/bin/vmrun_g" build/tools/hostjava javac "$(seq 1 200)" dxfer
#   jit/tests/vmjit/proggen/gen_program.py SEED DIR     (writes the program to look at)
here=$(cd "$(dirname "$0")" && pwd)
vm=$1 java=$2 javac=$3 seeds=$4
shift 4
configs=("$@")
# (the reference runs in a scratch folder)
case $java in /*) ;; */*) java=$PWD/$java ;; esac
[ ${#configs[@]} -gt 0 ] || configs=(dflt0 full0 dxfer nall)
methods=${METHODS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/proggen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=()
for seed in $seeds; do
    rm -rf "$tmp/src" "$tmp/classes" "$tmp/base"
    mkdir -p "$tmp/src" "$tmp/classes"
    main=gen.P$seed
    if ! python3 "$here/proggen/gen_program.py" "$seed" "$tmp/src" "$methods"; then
        echo "FAIL: seed $seed: the generator failed"
        failed+=("$seed (generator)")
        continue
    fi
    if ! "$javac" --release 8 -nowarn -d "$tmp/classes" "$tmp/src/gen/P$seed.java"; then
        echo "FAIL: seed $seed: javac failed"
        failed+=("$seed (javac)")
        continue
    fi
    if ! out=$("$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --ref "$java" --baseline "$tmp/base" \
               "$main" 2>&1); then
        echo "$out"
        echo "FAIL: seed $seed: interpreted against $java"
        failed+=("$seed (interpreted)")
        continue
    fi
    for c in "${configs[@]}"; do
        case $c in
        dflt0) args=(--threshold 0 --copt -) xfer= ;;
        full0) args=(--threshold 0 --copt NMMI2JIT) xfer= ;;
        dxfer) args=(--threshold 2 --copt "NDOPT_SCHEDULE;NCOLORQUAD") xfer=2 ;;
        nall) args=(--threshold 2 --copt NALL) xfer= ;;
        *) echo "proggen_check.sh: unknown configuration $c" >&2; exit 2 ;;
        esac
        # (the transfer threshold goes through the environment: vmjit_check.sh --transfer would
        # also want every listed method compiled for a transfer, which not every method's loops make)
        if out=$(env ${xfer:+VARDEN_TRANSFER_THRESHOLD=$xfer} "$here/vmjit_check.sh" same --vm "$vm" \
                 --cp "$tmp/classes" "${args[@]}" --baseline "$tmp/base" --list "$tmp/src/P$seed.methods" \
                 "$main" 2>&1); then
            echo "seed $seed $c: as interpreted"
        else
            echo "$out"
            echo "FAIL: seed $seed $c"
            failed+=("$seed $c")
        fi
    done
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${#failed[@]} run(s) differ: $(printf '[%s] ' "${failed[@]}")"
    exit 1
fi
echo "seeds $(echo $seeds) as interpreted under ${configs[*]}"

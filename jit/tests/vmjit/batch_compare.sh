#!/usr/bin/env bash
# Corpus programs run one after the other in one vmrun process (ProgramBatch, batch/ProgramBatch.java),
# each program's share of the output compared with a run of that program alone kept by its own
# tests; the compile options come from the environment (LUMORA_COMPILEOPT, LUMORA_DEBUGOPT, VARDEN_*).
#
#   batch_compare.sh reference REFROOT "[EMULATOR] VMRUN" CLASSPATH PROGRAM...
#       against the reference runtime's run kept by corpus.<program> in REFROOT/<program>
#       (ref.out, ref.err, ref.rc): the same standard output and first line of standard error.
#   batch_compare.sh interpreted INTDIR "[EMULATOR] VMRUN" CLASSPATH PROGRAM...
#       against the interpreted run kept by jitlink.interpreted.<program> in INTDIR
#       (<program>.out, .err, .rc): the same standard output and standard error; and the compile
#       history lists some method compiled (VARDEN_MIXED_MODE_THRESHOLD defaults to 2 here). A
#       program given as PROGRAM=METHOD,METHOD... also has each of those methods of PROGRAM.Main
#       listed compiled in the history, and none of them failed.
#   batch_compare.sh keep INTDIR "[EMULATOR] VMRUN" CLASSPATH PROGRAM...
#       the programs run interpreted (-Djava.compiler=NONE), each program's share kept in INTDIR
#       as its interpreted run (<program>.out, .err, .rc with status 0), as jitlink.interpreted
#       keeps a program's run alone; a program the batch did not run through (its marker lines,
#       a throw out of its main method, the batch stopping in it) is named and nothing is kept
#       for it.
#
# CLASSPATH holds the programs (<program>.Main) and ProgramBatch. The programs given here end with
# status 0 in the kept run (checked), leave no thread running, do not exit the machine, take no
# option and print what they print alone; the batch must end with status 0 after its last program.
# Every program that differs is named (FAIL: <program>: ...), under the options of the run.
set -u
. "$(dirname "$0")/batch_lib.sh"
[ $# -ge 5 ] || { echo "usage: batch_compare.sh reference|interpreted|keep DIR \"[EMULATOR] VMRUN\" CLASSPATH PROGRAM..." >&2; exit 2; }
kind=$1 kept=$2 vm=$3 cp=$4
shift 4
programs=()
declare -A methods_of=()
for a in "$@"; do
    p=${a%%=*}
    programs+=("$p")
    [ "$a" = "$p" ] || methods_of[$p]=${a#*=}
done
[ "$kind" = interpreted ] || [ ${#methods_of[@]} -eq 0 ] || { echo "batch_compare.sh: methods to be compiled are checked by an interpreted batch only" >&2; exit 2; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/batchcmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
under="LUMORA_COMPILEOPT=${LUMORA_COMPILEOPT-(unset)}"
[ -z "${LUMORA_DEBUGOPT:-}" ] || under+=" LUMORA_DEBUGOPT=$LUMORA_DEBUGOPT"
[ -z "${VARDEN_MIXED_MODE_THRESHOLD:-}" ] || under+=" VARDEN_MIXED_MODE_THRESHOLD=$VARDEN_MIXED_MODE_THRESHOLD"
[ -z "${VARDEN_TRANSFER_THRESHOLD:-}" ] || under+=" VARDEN_TRANSFER_THRESHOLD=$VARDEN_TRANSFER_THRESHOLD"

# kept_run <program>: the kept run's files without .out/.err/.rc
kept_run() {
    case $kind in
    reference) echo "$kept/$1/ref" ;;
    interpreted) echo "$kept/$1" ;;
    esac
}

mains=()
for p in "${programs[@]}"; do
    if [ "$kind" = keep ]; then
        # a program at fault leaves no interpreted run behind for the checks that use it
        rm -f "$kept/$p.out" "$kept/$p.err" "$kept/$p.rc"
        mains+=("$p.Main")
        continue
    fi
    k=$(kept_run "$p") rc=
    for s in out err rc; do
        [ -r "$k.$s" ] || { echo "FAIL: $p: no run kept in $k.$s"; exit 1; }
    done
    read -r rc <"$k.rc"
    [ "$rc" = 0 ] || { echo "FAIL: $p: its kept run ends with status $rc: it cannot run in a batch"; exit 1; }
    mains+=("$p.Main")
done

# A program run alone enters main from the launcher, which leaves it interpreted; a batch calls it,
# and at the first call it would be compiled with its callees inlined into it: the batch keeps the
# programs' main methods interpreted there.
if [ "${VARDEN_MIXED_MODE_THRESHOLD:-}" = 0 ]; then
    { [ -z "${VARDEN_TRANSFER_THRESHOLD:-}" ] && [ -n "${LUMORA_COMPILEOPT:-}" ]; } ||
        { echo "FAIL: at the first call a batch runs with an option string and without transfers"; exit 1; }
    export LUMORA_COMPILEOPT="$LUMORA_COMPILEOPT;SKIP(quiet){*/Main}{main}"
fi
hist=$tmp/history
mkdir -p "$tmp/cwd" "$tmp/split"
case $kind in
reference) ;;
keep) vm+=" -Djava.compiler=NONE" under="-Djava.compiler=NONE" ;;
interpreted) export VARDEN_MIXED_MODE_THRESHOLD=${VARDEN_MIXED_MODE_THRESHOLD:-2} LUMORA_COMPILING=$hist ;;
*) echo "batch_compare.sh: unknown kind $kind" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086 # the emulator and the runner are separate words
(cd "$tmp/cwd" && timeout -k 5 1200 $vm -cp "$cp" ProgramBatch "${mains[@]}") >"$tmp/out" 2>"$tmp/err" </dev/null
rc=$?
batch_split "$tmp/out" "$tmp/err" "$tmp/split"

failed=()
for p in "${programs[@]}"; do
    k=$(kept_run "$p") d=$tmp/split/$p.Main
    case $kind in
    reference)
        batch_same "$tmp/split" "$p.Main" "$kept/$p" >"$tmp/diff" || { echo "FAIL: $p under $under:"; cat "$tmp/diff"; failed+=("$p"); }
        ;;
    keep)
        if [ ! -f "$d.out" ] || [ ! -f "$d.err" ]; then
            echo "FAIL: $p interpreted: did not run (the batch stopped before it), or its marker lines are missing"
            failed+=("$p")
        elif grep -q "^ProgramBatch: $p\.Main threw " "$d.err"; then
            echo "FAIL: $p interpreted: threw out of its main method"
            failed+=("$p")
        fi
        ;;
    interpreted)
        if [ ! -f "$d.out" ]; then
            echo "FAIL: $p under $under: did not run (the batch stopped before it)"
            failed+=("$p")
            continue
        fi
        bad=0
        for s in out err; do
            cmp -s "$k.$s" "$d.$s" && continue
            echo "FAIL: $p under $under: standard $s differs from the interpreted run (--- interpreted, +++ compiled):"
            diff -u --label interpreted --label compiled "$k.$s" "$d.$s" | head -n 40 | sed 's/^/    /'
            bad=1
        done
        [ $bad = 0 ] || failed+=("$p")
        ;;
    esac
done
if ! how=$(batch_ended "$tmp/split" "$rc"); then
    echo "FAIL under $under: $how"
    tail -n 20 "$tmp/err"
    failed+=(batch)
fi
if ! how=$(batch_marks "$tmp/split" "${mains[@]}"); then
    echo "FAIL under $under: $how"
    failed+=(batch)
fi
mapfile -t fates < <(batch_fates "$tmp/split" "${mains[@]}")
for j in "${!programs[@]}"; do
    [ "${fates[j]}" != running ] || { echo "FAIL: ${programs[j]} under $under: the batch stopped in it"; failed+=("${programs[j]}"); }
done
# the run with the compiler ran compiled code: some method compiled (the class library's, which
# most programs call, are compiled once for all of them)
if [ "$kind" = interpreted ]; then
    n=$(grep -cE '^0x0*[1-9a-f][0-9a-f]*(:0x[0-9a-f]+)?  '$'\t''\{' "$hist" 2>/dev/null)
    if [ "${n:-0}" -eq 0 ]; then
        echo "FAIL under $under: no method compiled"
        failed+=(batch)
    fi
    for p in "${!methods_of[@]}"; do
        IFS=, read -r -a ms <<<"${methods_of[$p]}"
        for m in "${ms[@]}"; do
            if ! grep -q "^0x[0-9a-f]*  "$'\t'"{$p/Main}{$m}\$" "$hist" 2>/dev/null; then
                grep "{$p/Main}" "$hist" 2>/dev/null | head -n 20
                echo "FAIL: $p under $under: $p.$m was not compiled"
                failed+=("$p")
            elif grep -q "^0x00000000 F"$'\t'"{$p/Main}{$m}\$" "$hist"; then
                echo "FAIL: $p under $under: a compilation of $p.$m failed"
                failed+=("$p")
            fi
        done
    done
fi
if [ "$kind" = keep ]; then
    mkdir -p "$kept"
    for p in "${programs[@]}"; do
        case " ${failed[*]} " in *" $p "*) continue ;; esac
        cp "$tmp/split/$p.Main.out" "$kept/$p.out"
        cp "$tmp/split/$p.Main.err" "$kept/$p.err"
        echo 0 >"$kept/$p.rc"
    done
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]} (of ${#programs[@]} programs) under $under"
    exit 1
fi
echo "${#programs[@]} programs in one process, each as its kept run${n:+, $n methods compiled}, under $under"

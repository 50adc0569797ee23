#!/usr/bin/env bash
# Corpus programs on vmrun under a matrix of compile option strings, each program's output against
# the reference runtime's run of it (kept by corpus.<program> in REFROOT/<program>):
#   option_matrix_check.sh REFROOT "[EMULATOR] VMRUN" CLASSPATH PROGRAM[,PROGRAM...] PASS_OPTION...
# CLASSPATH holds the programs (<program>.Main) and ProgramBatch (batch/ProgramBatch.java), which
# runs the programs one after the other in one process: one process per string. The programs
# given here print what their own runs print when run that way (they leave no thread running, do
# not exit the machine, take no heap option and end with status 0).
# The strings, one run each:
#   - the default options (LUMORA_COMPILEOPT unset);
#   - the default string with one pass switched off, for each PASS_OPTION;
#   - every optional pass on, the scheduler and slot colouring included (NMMI2JIT);
#   - the default string with transfers on (NDOPT_SCHEDULE;NCOLORQUAD) and loops moving into
#     compiled code after two backward jumps.
# Every program prints the reference's output (its standard output, the first line of its standard
# error), and the compile history shows methods compiled, no attempt giving up (a
# failed attempt names itself there, and only a failed one is tried again at a lower level) but
# those the front end refuses by design: a dynamic call site, named so ahead of the method's
# failure line. (Natives the machine calls itself are never offered to the compiler: they are not
# in the history.)
# VARDEN_MIXED_MODE_THRESHOLD (environment) sets the call count before a compilation.
# OPTION_MATRIX_SHARE=K/N (environment) runs only the strings whose place in the list above,
# counted from 0, leaves K when divided by N: N entries with K = 0 .. N-1 share the list out.
set -u
. "$(dirname "$0")/batch_lib.sh"
refroot=$1 vm=$2 cp=$3
IFS=, read -r -a programs <<<"$4"
shift 4
defaults="NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD"
by_design='a dynamic call site (invokedynamic): the method stays interpreted'
tmp=$(mktemp -d "${TMPDIR:-/tmp}/optmatrix.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
runs=0

mains=()
for p in "${programs[@]}"; do
    rc=
    read -r rc <"$refroot/$p/ref.rc" || { echo "no reference run kept in $refroot/$p"; exit 1; }
    [ "$rc" = 0 ] || { echo "$p: the reference exits with status $rc: it cannot run in a batch"; exit 1; }
    mains+=("$p.Main")
done

share_k=0 share_n=1
if [ -n "${OPTION_MATRIX_SHARE:-}" ]; then
    share_k=${OPTION_MATRIX_SHARE%/*} share_n=${OPTION_MATRIX_SHARE#*/}
fi
place=-1

# one <label> <copt or "-" for unset> [VAR=value...]
one() {
    local label=$1 copt=$2 hist run
    shift 2
    place=$((place + 1))
    [ $((place % share_n)) -eq "$share_k" ] || return 0
    runs=$((runs + 1))
    run=$tmp/run.$runs
    hist=$run/history
    mkdir -p "$run/cwd" "$run/split"
    local envs=(LUMORA_COMPILING="$hist" "$@") unset=()
    if [ "$copt" = - ]; then unset=(-u LUMORA_COMPILEOPT); else envs+=(LUMORA_COMPILEOPT="$copt"); fi
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    (cd "$run/cwd" && env "${unset[@]}" "${envs[@]}" timeout -k 5 600 $vm -cp "$cp" ProgramBatch "${mains[@]}") \
        >"$run/out" 2>"$run/err" </dev/null
    local rc=$? p bad=0
    batch_split "$run/out" "$run/err" "$run/split"
    for p in "${programs[@]}"; do
        batch_same "$run/split" "$p.Main" "$refroot/$p" >"$run/diff" && continue
        echo "FAIL: $p under $label:"
        cat "$run/diff"
        bad=1
    done
    if [ $rc -ne 0 ] || [ ! -f "$run/split/ended.out" ] || [ -s "$run/split/-.out" ] || [ -s "$run/split/-.err" ]; then
        echo "FAIL under $label: the batch ended with status $rc$([ -f "$run/split/ended.out" ] || echo ", before its end line")"
        tail -n 20 "$run/err"
        bad=1
    fi
    local how fates j
    if ! how=$(batch_marks "$run/split" "${mains[@]}"); then
        echo "FAIL under $label: $how"
        bad=1
    fi
    mapfile -t fates < <(batch_fates "$run/split" "${mains[@]}")
    for j in "${!programs[@]}"; do
        [ "${fates[j]}" != running ] || { echo "FAIL: ${programs[j]} under $label: the batch stopped in it"; bad=1; }
    done
    [ $bad = 0 ] || { failed=$((failed + 1)); return; }
    # The history: methods compiled, no attempt failed or given up but dynamic call sites, each
    # failure line after the line giving its method up.
    if ! grep -qE '^0x0*[1-9a-f][0-9a-f]*(:0x[0-9a-f]+)?  '$'\t' "$hist"; then
        echo "FAIL under $label: no method compiled"
        bad=1
    fi
    local gave_up
    gave_up=$(awk -F'\t' -v ok="$by_design" '/^Compiling\t/ { why = ""; next }
        /^Gave up\t/ { why = $2; if (substr(why, length(why) - length(ok) + 1) != ok) print
                       sub(/\} .*/, "}", why); next }
        /^0x0+ F\t/ { if (why == "" || index(why, $2) != 1) print "unnamed: " $0; why = "" }' "$hist")
    if [ -n "$gave_up" ]; then
        echo "FAIL under $label: an attempt gave up"
        echo "$gave_up" | head -10
        bad=1
    fi
    [ $bad = 0 ] || failed=$((failed + 1))
}

one "the default options" -
for opt in "$@"; do
    one "$defaults;$opt" "$defaults;$opt"
done
one "NMMI2JIT (every optional pass on)" NMMI2JIT
one "NDOPT_SCHEDULE;NCOLORQUAD (transfers on)" "NDOPT_SCHEDULE;NCOLORQUAD" VARDEN_TRANSFER_THRESHOLD=2
if [ $failed -ne 0 ]; then
    echo "${programs[*]}: $failed of $runs option strings failed"
    exit 1
fi
echo "${programs[*]}: the reference's output and methods compiled under $runs option strings"

#!/usr/bin/env bash
# One corpus program on vmrun under a matrix of compile option strings, each run against the
# reference runtime's run of the program (kept by corpus.<program>):
#   option_matrix_check.sh COMPARE REFDIR "[EMULATOR] VMRUN" CLASSES MAIN PASS_OPTION...
# The strings, one run of the program each:
#   - the default options (LUMORA_COMPILEOPT unset);
#   - the default string with one pass switched off, for each PASS_OPTION;
#   - every optional pass on, the scheduler and slot colouring included (NMMI2JIT);
#   - the default string with transfers on (NDOPT_SCHEDULE;NCOLORQUAD) and loops moving into
#     compiled code after two backward jumps.
# Every run prints the reference's output, and its compile history shows methods compiled, no
# attempt giving up (a failed attempt names itself there, and only a failed one is tried again at
# a lower level) but those the front end refuses by design: a dynamic call site, named so ahead
# of the method's failure line. (Natives the machine calls itself are never offered to the
# compiler: they are not in the history.)
# VARDEN_MIXED_MODE_THRESHOLD (environment) sets the call count before a compilation.
# OPTION_MATRIX_SHARE=K/N (environment) runs only the strings whose place in the list above,
# counted from 0, leaves K when divided by N: N entries with K = 0 .. N-1 share the list out.
set -u
compare=$1 ref=$2 vm=$3 cp=$4 main=$5
shift 5
defaults="NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD"
by_design='a dynamic call site (invokedynamic): the method stays interpreted'
tmp=$(mktemp -d "${TMPDIR:-/tmp}/optmatrix.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
runs=0

share_k=0 share_n=1
if [ -n "${OPTION_MATRIX_SHARE:-}" ]; then
    share_k=${OPTION_MATRIX_SHARE%/*} share_n=${OPTION_MATRIX_SHARE#*/}
fi
place=-1

# one <label> <copt or "-" for unset> [VAR=value...]
one() {
    local label=$1 copt=$2 hist
    shift 2
    place=$((place + 1))
    [ $((place % share_n)) -eq "$share_k" ] || return 0
    runs=$((runs + 1))
    hist=$tmp/history.$runs
    mkdir -p "$tmp/cwd.$runs"
    local envs=(LUMORA_COMPILING="$hist" "$@")
    if [ "$copt" = - ]; then
        (cd "$tmp/cwd.$runs" && env -u LUMORA_COMPILEOPT "${envs[@]}" \
            "$compare" --reference "$ref" --vm "$vm" --cp "$cp" "$main") >"$tmp/log" 2>&1
    else
        (cd "$tmp/cwd.$runs" && env LUMORA_COMPILEOPT="$copt" "${envs[@]}" \
            "$compare" --reference "$ref" --vm "$vm" --cp "$cp" "$main") >"$tmp/log" 2>&1
    fi
    local rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL under $label:"
        head -30 "$tmp/log"
        failed=$((failed + 1))
        return
    fi
    # The history: methods compiled, no attempt failed or given up but dynamic call sites, each
    # failure line after the line giving its method up.
    local n bad
    n=$(grep -cE '^0x0*[1-9a-f][0-9a-f]*(:0x[0-9a-f]+)?  '$'\t' "$hist")
    bad=$(awk -F'\t' -v ok="$by_design" '/^Compiling\t/ { why = ""; next }
        /^Gave up\t/ { why = $2; if (substr(why, length(why) - length(ok) + 1) != ok) print
                       sub(/\} .*/, "}", why); next }
        /^0x0+ F\t/ { if (why == "" || index(why, $2) != 1) print "unnamed: " $0; why = "" }' "$hist")
    if [ "$n" -eq 0 ]; then
        echo "FAIL under $label: no method compiled"
        failed=$((failed + 1))
    elif [ -n "$bad" ]; then
        echo "FAIL under $label: an attempt gave up"
        echo "$bad" | head -10
        failed=$((failed + 1))
    fi
}

one "the default options" -
for opt in "$@"; do
    one "$defaults;$opt" "$defaults;$opt"
done
one "NMMI2JIT (every optional pass on)" NMMI2JIT
one "NDOPT_SCHEDULE;NCOLORQUAD (transfers on)" "NDOPT_SCHEDULE;NCOLORQUAD" VARDEN_TRANSFER_THRESHOLD=2
if [ $failed -ne 0 ]; then
    echo "$main: $failed of $runs option strings failed"
    exit 1
fi
echo "$main: the reference's output and methods compiled under $runs option strings"

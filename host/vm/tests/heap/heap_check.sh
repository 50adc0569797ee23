#!/usr/bin/env bash
# Programs about the heap, against the reference runtime's output kept in reference/<program>.out.
#
#   heap_check.sh run "[EMULATOR] VMRUN" CLASSES KEPT [--compiled] [--ways W,...] [VM OPTION]... -- MAIN [ARGS...]
#       runs MAIN on vmrun in each way (all four unless --ways names some): interpreted, with every
#       method compiled at its first call (threshold0: VARDEN_MIXED_MODE_THRESHOLD=0), at its third
#       (threshold2) and with loops moved into compiled code after two backward jumps (transfers:
#       VARDEN_TRANSFER_THRESHOLD=2 under the default options less NMMI2JIT): each run prints KEPT,
#       writes nothing on standard error and ends with status 0; the compiled runs' histories
#       list methods compiled (with --compiled, methods of MAIN), the transfers' a loop of MAIN
#       moved into compiled code.
#   heap_check.sh reference "JVM" CLASSES KEPT [VM OPTION]... -- MAIN [ARGS...]
#       the reference runtime (JVM, interpreting) still prints KEPT: the kept output is its own.
set -u
mode=$1 vm=$2 classes=$3 kept=$4
shift 4
opts=()
compiled=
ways=interpreted,threshold0,threshold2,transfers
while true; do
    case ${1:-} in
    --compiled) compiled=1; shift ;;
    --ways) ways=$2; shift 2 ;;
    *) break ;;
    esac
done
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    opts+=("$1")
    shift
done
shift
main=$1
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/heapcheck.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# check <way> <command...>: the run's output is the kept one, nothing on standard error, status 0
check() {
    local way=$1
    shift
    "$@" > "$tmp/$way.out" 2> "$tmp/$way.err" < /dev/null
    local rc=$?
    if ! cmp -s "$kept" "$tmp/$way.out"; then
        fail "$main, $way: standard output differs (--- reference, +++ vmrun)"
        diff -u --label reference --label vmrun "$kept" "$tmp/$way.out" | head -n 40
    fi
    if [ -s "$tmp/$way.err" ]; then
        fail "$main, $way: standard error:"
        head -n 20 "$tmp/$way.err"
    fi
    [ "$rc" = 0 ] || fail "$main, $way: exit status $rc"
}

case $mode in
reference)
    # shellcheck disable=SC2086 # the runner may be two words
    check reference $vm -Xint "${opts[@]}" -cp "$classes" "$main" "$@"
    ;;
run)
    for way in ${ways//,/ }; do
        if [ $way = interpreted ]; then
            # shellcheck disable=SC2086
            check interpreted $vm "${opts[@]}" -Djava.compiler=NONE -cp "$classes" "$main" "$@"
            continue
        fi
        hist=$tmp/$way.history
        case $way in
        threshold0) env=(VARDEN_MIXED_MODE_THRESHOLD=0) ;;
        threshold2) env=(VARDEN_MIXED_MODE_THRESHOLD=2) ;;
        transfers) env=(VARDEN_TRANSFER_THRESHOLD=2 "LUMORA_COMPILEOPT=NDOPT_SCHEDULE;NCOLORQUAD") ;;
        *) echo "heap_check.sh: no way $way" >&2; exit 2 ;;
        esac
        # shellcheck disable=SC2086
        check $way env "${env[@]}" LUMORA_COMPILING="$hist" $vm "${opts[@]}" -cp "$classes" "$main" "$@"
        if [ -n "$compiled" ]; then
            grep -q "^Compiling	{$main}" "$hist" || fail "$main, $way: no method of $main compiled"
        else
            grep -q "^Compiling	" "$hist" || fail "$main, $way: no method compiled"
        fi
        if [ $way = transfers ]; then
            grep -q "^Compiling	{$main}{[^}]*} X" "$hist" || fail "$main, $way: no loop of $main moved into compiled code"
        fi
    done
    ;;
*)
    echo "usage: heap_check.sh run|reference ..." >&2
    exit 2
    ;;
esac
exit $status

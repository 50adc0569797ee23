#!/usr/bin/env bash
# The methods the DAG optimizer passes over (its history line "DAG optimizer passed over
# (<reason>)") under the default options and under NMMI2JIT, every method compiled at its third
# call: each program runs once per string, and every method passed over must be listed with that
# reason in LIST, lines "{class}{name(signature)}<TAB><reason>" ("#" starts a comment), and every
# method listed must be passed over with that reason in some run. No method may fail in the DAG
# optimizer (sub-code 25). Every run prints on standard output what the reference Java runtime
# printed for the program, with the same exit status: the run of the reference kept in
# REF.out and REF.rc by the program's own tests (with the program's heap option, if it has one).
#
#   passed_over_check.sh LIST "[EMULATOR] VMRUN" BATCH_CLASSPATH [--cp=CLASSPATH] [--alone|--batched]
#       [--own-output=MAIN] [MAIN[@VMOPTION][=REF]]...
# --cp= sets the class path of the programs that follow it; --own-output= names a program whose
# output may differ from the reference's by design, which its own tests look at instead (it has no
# =REF). The programs that follow --batched run one after the other in one process per string
# (ProgramBatch, in BATCH_CLASSPATH; the class paths of all of them together): they end with
# status 0, take no option, leave no thread running and print what they print alone. Those that
# follow --alone (the default) run in a process of their own.
set -u
. "$(dirname "$0")/batch_lib.sh"
list=$1 vm=$2 batch_cp=$3
shift 3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/passedover.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp='' mode=alone own=" " runs=0 compiled=0
alone=() batched=() batched_cp=$batch_cp
declare -A ref_of cp_of opt_of
: >"$tmp/seen"
for arg in "$@"; do
    case $arg in
    --cp=*) cp=${arg#--cp=}; continue ;;
    --own-output=*) own+="${arg#--own-output=} "; continue ;;
    --alone) mode=alone; continue ;;
    --batched) mode=batched; continue ;;
    esac
    spec=${arg%%=*} ref=
    [ "$arg" = "$spec" ] || ref=${arg#*=}
    main=${spec%%@*} opt=
    [ "$spec" = "$main" ] || opt=${spec#*@}
    if [[ $own == *" $main "* ]]; then
        ref=
    else
        [ -n "$ref" ] || fail "$main: no reference run named"
        { [ -r "$ref.out" ] && [ -r "$ref.rc" ]; } || fail "$main: no reference run kept in $ref.out and $ref.rc"
    fi
    ref_of[$main]=$ref cp_of[$main]=$cp opt_of[$main]=$opt
    if [ $mode = batched ]; then
        [ -z "$opt" ] || fail "$main takes the option $opt: it cannot run in a batch"
        { [ -n "$ref" ] && [ "$(cat "$ref.rc")" = 0 ]; } || fail "$main does not end with status 0 as the reference runs it: it cannot run in a batch"
        batched+=("$main")
        case ":$batched_cp:" in *":$cp:"*) ;; *) batched_cp+=":$cp" ;; esac
    else
        alone+=("$main")
    fi
done

# collect <what> <copt> <history>: the history's methods compiled, failed in the DAG optimizer and
# passed over by it
collect() {
    local what=$1 copt=$2 hist=$3 under
    under="${2/-/the default options}"
    [ -f "$hist" ] || fail "$what under $under: no compile history"
    if grep -q 'sub-code 25' "$hist"; then
        grep 'sub-code 25' "$hist" | head -5
        fail "$what under $under: a method failed in the DAG optimizer"
    fi
    compiled=$((compiled + $(grep -cE '^0x0*[1-9a-f][0-9a-f]*(:0x[0-9a-f]+)?  '$'\t' "$hist")))
    sed -n 's/^DAG optimizer passed over (\(.*\))\t\(.*\)$/\2\t\1/p' "$hist" | sort -u |
        while IFS= read -r line; do
            echo "$line" >>"$tmp/seen"
            grep -qxF "$line" "$list" || printf '%s under %s: %s\n' "$what" "$under" "$line" >>"$tmp/unlisted"
        done
}

# vm_run <copt> <dir> <vmrun arguments...>: a run in DIR/cwd, its output in DIR/out, DIR/err and
# DIR/rc, its compile history in DIR/history
vm_run() {
    local copt=$1 dir=$2
    shift 2
    mkdir -p "$dir/cwd"
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    (cd "$dir/cwd" &&
        if [ "$copt" = - ]; then unset LUMORA_COMPILEOPT; else export LUMORA_COMPILEOPT=$copt; fi &&
        LUMORA_COMPILING="$dir/history" VARDEN_MIXED_MODE_THRESHOLD=2 timeout -k 5 600 $vm "$@") \
        >"$dir/out" 2>"$dir/err" </dev/null
    echo $? >"$dir/rc"
}

for copt in - NMMI2JIT; do
    under="${copt/-/the default options}"
    if [ ${#batched[@]} -gt 0 ]; then
        runs=$((runs + 1))
        d=$tmp/run.$runs
        vm_run "$copt" "$d" -cp "$batched_cp" ProgramBatch "${batched[@]}"
        mkdir -p "$d/split"
        batch_split "$d/out" "$d/err" "$d/split"
        bad=0
        for main in "${batched[@]}"; do
            if [ ! -f "$d/split/$main.out" ]; then
                echo "FAIL: $main under $under: did not run (the batch stopped before it)"
                bad=1
            elif ! cmp -s "$d/split/$main.out" "${ref_of[$main]}.out"; then
                diff -u --label reference --label vmrun "${ref_of[$main]}.out" "$d/split/$main.out" | head -20
                echo "FAIL: $main under $under: output differs"
                bad=1
            fi
        done
        if [ "$(cat "$d/rc")" != 0 ] || [ ! -f "$d/split/ended.out" ]; then
            tail -n 20 "$d/err"
            echo "FAIL: the batch under $under ended with status $(cat "$d/rc")$([ -f "$d/split/ended.out" ] || echo ", before its end line")"
            bad=1
        fi
        if ! how=$(batch_marks "$d/split" "${batched[@]}"); then
            echo "FAIL: the batch under $under: $how"
            bad=1
        fi
        mapfile -t fates < <(batch_fates "$d/split" "${batched[@]}")
        for j in "${!batched[@]}"; do
            [ "${fates[j]}" != running ] || { echo "FAIL: ${batched[j]} under $under: the batch stopped in it"; bad=1; }
        done
        [ $bad = 0 ] || exit 1
        collect "the batch (${#batched[@]} programs)" "$copt" "$d/history"
    fi
    for main in "${alone[@]}"; do
        runs=$((runs + 1))
        d=$tmp/run.$runs ref=${ref_of[$main]}
        # shellcheck disable=SC2086 # an option of vmrun is one word, or none
        vm_run "$copt" "$d" ${opt_of[$main]} -cp "${cp_of[$main]}" "$main"
        rc=$(cat "$d/rc")
        if [ -n "$ref" ] && { [ "$rc" != "$(cat "$ref.rc")" ] || ! cmp -s "$d/out" "$ref.out"; }; then
            diff -u --label reference --label vmrun "$ref.out" "$d/out" | head -20
            fail "$main under $under: exit status $rc (the reference's $(cat "$ref.rc")) or output differs"
        fi
        collect "$main" "$copt" "$d/history"
    done
done
if [ -s "$tmp/unlisted" ]; then
    head -20 "$tmp/unlisted"
    fail "$(wc -l <"$tmp/unlisted") methods passed over by the DAG optimizer that $list does not list"
fi
[ "$compiled" -gt 0 ] || fail "no method compiled"
# and the list holds no method that is not passed over any more (it is kept exact)
sort -u "$tmp/seen" >"$tmp/seen.sorted"
grep -v '^#' "$list" | sort -u | comm -23 - "$tmp/seen.sorted" >"$tmp/stale"
if [ -s "$tmp/stale" ]; then
    head -20 "$tmp/stale"
    fail "$(wc -l <"$tmp/stale") methods of $list no longer passed over: take them off the list"
fi
seen=$(wc -l <"$tmp/seen.sorted")
echo "${#batched[@]} programs in a batch and ${#alone[@]} alone under 2 strings ($runs runs) as the reference's," \
    "$compiled methods compiled, $seen passed over by the DAG optimizer, each listed with its reason"

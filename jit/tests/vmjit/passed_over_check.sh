#!/usr/bin/env bash
# The methods the DAG optimizer passes over (its history line "DAG optimizer passed over
# (<reason>)") under the default options and under NMMI2JIT, every method compiled at its third
# call: each program runs once per string, and every method passed over must be listed with that
# reason in LIST, lines "{class}{name(signature)}<TAB><reason>" ("#" starts a comment), and every
# method listed must be passed over with that reason in some run. No method may fail in the DAG
# optimizer (sub-code 25). Every run prints on standard output what the reference Java runtime
# JAVA prints for the program, with the same exit status (the reference runs each program once; a
# -Xmx VMOPTION goes to it as well).
#
#   passed_over_check.sh LIST "[EMULATOR] VMRUN" JAVA [--cp=CLASSPATH] [--own-output=MAIN] [MAIN[@VMOPTION]]...
# (--cp= sets the class path of the programs that follow it; --own-output= names a program whose
# output may differ from the reference's by design, which its own tests look at instead.)
set -u
list=$1 vm=$2 java=$3
shift 3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/passedover.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp='' runs=0 compiled=0 own=" "
: >"$tmp/seen"
for arg in "$@"; do
    case $arg in
    --cp=*) cp=${arg#--cp=}; continue ;;
    --own-output=*) own+="${arg#--own-output=} "; continue ;;
    esac
    main=${arg%%@*} opt=
    [ "$arg" = "$main" ] || opt=${arg#*@}
    ref=$tmp/ref.$main ref_rc=
    if [[ $own != *" $main "* ]]; then
        mkdir -p "$ref.cwd"
        # shellcheck disable=SC2046 # a heap limit goes to the reference as one word, or nothing
        (cd "$ref.cwd" && timeout -k 5 300 "$java" -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow \
            $(case $opt in -Xmx*) echo "$opt" ;; esac) -cp "$cp" "$main") >"$ref.out" 2>/dev/null </dev/null
        ref_rc=$?
    fi
    for copt in - NMMI2JIT; do
        runs=$((runs + 1))
        hist=$tmp/history.$runs
        mkdir -p "$tmp/cwd.$runs"
        # shellcheck disable=SC2086 # the emulator and the runner are separate words
        (cd "$tmp/cwd.$runs" &&
            if [ "$copt" = - ]; then unset LUMORA_COMPILEOPT; else export LUMORA_COMPILEOPT=$copt; fi &&
            LUMORA_COMPILING="$hist" VARDEN_MIXED_MODE_THRESHOLD=2 timeout -k 5 300 $vm $opt -cp "$cp" "$main") \
            >"$tmp/out.$runs" 2>/dev/null </dev/null
        rc=$?
        [ -f "$hist" ] || { echo "FAIL: $main under ${copt/-/the default options}: no compile history"; exit 1; }
        if [ -n "$ref_rc" ] && { [ "$rc" != "$ref_rc" ] || ! cmp -s "$tmp/out.$runs" "$ref.out"; }; then
            diff -u --label reference --label vmrun "$ref.out" "$tmp/out.$runs" | head -20
            echo "FAIL: $main under ${copt/-/the default options}: exit status $rc (the reference's $ref_rc) or output differs"
            exit 1
        fi
        if grep -q 'sub-code 25' "$hist"; then
            grep 'sub-code 25' "$hist" | head -5
            echo "FAIL: $main under ${copt/-/the default options}: a method failed in the DAG optimizer"
            exit 1
        fi
        compiled=$((compiled + $(grep -cE '^0x0*[1-9a-f][0-9a-f]*(:0x[0-9a-f]+)?  '$'\t' "$hist")))
        sed -n 's/^DAG optimizer passed over (\(.*\))\t\(.*\)$/\2\t\1/p' "$hist" | sort -u |
            while IFS= read -r line; do
                echo "$line" >>"$tmp/seen"
                grep -qxF "$line" "$list" ||
                    printf '%s under %s: %s\n' "$main" "${copt/-/the default options}" "$line" >>"$tmp/unlisted"
            done
    done
done
if [ -s "$tmp/unlisted" ]; then
    head -20 "$tmp/unlisted"
    echo "FAIL: $(wc -l <"$tmp/unlisted") methods passed over by the DAG optimizer that $list does not list"
    exit 1
fi
[ "$compiled" -gt 0 ] || { echo "FAIL: no method compiled"; exit 1; }
# and the list holds no method that is not passed over any more (it is kept exact)
sort -u "$tmp/seen" >"$tmp/seen.sorted"
grep -v '^#' "$list" | sort -u | comm -23 - "$tmp/seen.sorted" >"$tmp/stale"
if [ -s "$tmp/stale" ]; then
    head -20 "$tmp/stale"
    echo "FAIL: $(wc -l <"$tmp/stale") methods of $list no longer passed over: take them off the list"
    exit 1
fi
seen=$(wc -l <"$tmp/seen.sorted")
echo "$runs runs as the reference's, $compiled methods compiled, $seen passed over by the DAG optimizer, each listed with its reason"

#!/usr/bin/env bash
# Runs one Java program on the reference Java runtime and on vmrun and requires the same
# standard output, the same first line of standard error and the same exit status.
#
#   compare.sh --java JAVA --vm "EMULATOR VMRUN" --cp CLASSPATH [--opt OPTION]... [--vmopt OPTION]...
#              [--trace-has TEXT]... [--timeout SECONDS] [--keep DIR | --reference DIR] MAIN [ARGS...]
#
# OPTIONs (-Xmx.., -D..) go to both runtimes, --vmopt OPTIONs to vmrun only. With --trace-has,
# vmrun's standard error carries trace lines: it must hold a line beginning with each TEXT, and
# its first line is not compared. The reference runs without the detailed
# NullPointerException texts, so getMessage() of a NullPointerException raised by the machine is null.
# --keep DIR keeps the reference's run in DIR (ref.out, ref.err, ref.rc) and vmrun's (vm.out,
# vm.err, vm.rc, and vm.args: its arguments, one a line) for other tests of the same program;
# --reference DIR takes the reference's run kept there instead of running the reference again.
set -u
java= vm= cp= timeout=300 keep= reference=
opts=()
vmopts=()
traces=()
while [ $# -gt 0 ]; do
    case $1 in
    --java) java=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    --opt) opts+=("$2"); shift 2 ;;
    --vmopt) vmopts+=("$2"); shift 2 ;;
    --trace-has) traces+=("$2"); shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --reference) reference=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if { [ -z "$java" ] && [ -z "$reference" ]; } || [ -z "$vm" ] || [ -z "$cp" ] || [ $# -lt 1 ]; then
    echo "usage: compare.sh --java JAVA --vm \"[EMULATOR] VMRUN\" --cp CLASSPATH [--opt OPTION]... MAIN [ARGS...]" >&2
    exit 2
fi
main=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The reference's run: $ref.out, $ref.err, $ref.rc (a kept run is read where it lies; the suite
# runs this script hundreds of times and every process started costs).
ref=$work/ref
if [ -n "$reference" ]; then
    ref=$reference/ref
    for s in out err rc; do
        [ -f "$ref.$s" ] && [ -r "$ref.$s" ] || { echo "no reference run kept in $reference"; exit 1; }
    done
    # --keep empties its folder first, which may be this one
    if [ -n "$keep" ]; then
        cp "$ref".* "$work/" && ref=$work/ref || { echo "no reference run kept in $reference"; exit 1; }
    fi
    ref_rc=
    read -r ref_rc <"$ref.rc"
else
    timeout -k 5 "$timeout" "$java" -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow "${opts[@]}" -cp "$cp" "$main" "$@" \
        > "$work/ref.out" 2> "$work/ref.err" < /dev/null
    ref_rc=$?
    echo "$ref_rc" > "$work/ref.rc"
fi
# shellcheck disable=SC2086 # the emulator and the runner are two words
timeout -k 5 "$timeout" $vm "${opts[@]}" "${vmopts[@]}" -cp "$cp" "$main" "$@" > "$work/vm.out" 2> "$work/vm.err" < /dev/null
vm_rc=$?
echo "$vm_rc" > "$work/vm.rc"
printf '%s\n' "${opts[@]}" "${vmopts[@]}" -cp "$cp" "$main" "$@" > "$work/vm.args"
if [ -n "$keep" ]; then
    rm -rf "$keep" && mkdir -p "$keep" && cp "$ref".* "$work"/vm.* "$keep/"
fi

status=0
if ! cmp -s "$ref.out" "$work/vm.out"; then
    echo "standard output differs (--- reference java, +++ vmrun):"
    diff -u --label reference --label vmrun "$ref.out" "$work/vm.out" | head -n 200
    status=1
fi
ref_err= vm_err=
IFS= read -r ref_err <"$ref.err"
IFS= read -r vm_err <"$work/vm.err"
for t in "${traces[@]}"; do
    if ! awk -v t="$t" 'index($0, t) == 1 { found = 1 } END { exit !found }' "$work/vm.err"; then
        echo "no trace line beginning with: $t"
        status=1
    fi
done
if [ ${#traces[@]} = 0 ] && [ "$ref_err" != "$vm_err" ]; then
    echo "first line of standard error differs:"
    echo "  reference: $ref_err"
    echo "  vmrun:     $vm_err"
    status=1
fi
if [ "$ref_rc" != "$vm_rc" ]; then
    echo "exit status differs: reference $ref_rc, vmrun $vm_rc"
    [ "$vm_rc" = 124 ] && echo "  (vmrun was stopped after ${timeout}s)"
    status=1
fi
if [ $status != 0 ]; then
    if [ -s "$work/vm.err" ]; then
        echo "vmrun standard error (first 30 lines):"
        head -n 30 "$work/vm.err"
    fi
else
    echo "same output ($(wc -l < "$ref.out") lines), same exit status $ref_rc"
fi
exit $status

#!/bin/sh
# transfer_threshold.sh <vm command> <classes>: VARDEN_TRANSFER_THRESHOLD=1000 on HotLoop, whose
# spin jumps back 1000 times a call, with spin's count running out at its third call
# (VARDEN_MIXED_MODE_THRESHOLD=2); the output is the host JVM's both times.
#   - LUMORA_COMPILEOPT unset (the default string, which keeps transfers off): one warning that
#     the threshold is ignored on standard error and nothing else; spin compiled by its call
#     count, never asked for a transfer.
#   - LUMORA_COMPILEOPT="NDOPT_SCHEDULE;NCOLORQUAD" (transfers on): nothing on standard error;
#     spin compiled for a transfer in its first call.
vm=$1 cp=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset LUMORA_COMPILEOPT LUMORA_DEBUGOPT LUMORA_INT_3
export VARDEN_TRANSFER_THRESHOLD=1000 VARDEN_MIXED_MODE_THRESHOLD=2
warning="Warning: VARDEN_TRANSFER_THRESHOLD is ignored: the compile options keep transfers off (NMMI2JIT)"

java -cp "$cp" HotLoop >"$tmp/want" 2>&1 || fail "HotLoop fails on the host JVM"

# run <tag> [LUMORA_COMPILEOPT]: output in $tmp/<tag>.out, .err; history in $tmp/<tag>.hist
run() {
    if [ $# -gt 1 ]; then
        LUMORA_COMPILEOPT=$2 LUMORA_COMPILING="$tmp/$1.hist" $vm -cp "$cp" HotLoop >"$tmp/$1.out" 2>"$tmp/$1.err"
    else
        LUMORA_COMPILING="$tmp/$1.hist" $vm -cp "$cp" HotLoop >"$tmp/$1.out" 2>"$tmp/$1.err"
    fi || fail "$1: vmrun failed: $(cat "$tmp/$1.err")"
    cmp -s "$tmp/want" "$tmp/$1.out" || { diff "$tmp/want" "$tmp/$1.out"; fail "$1: the output differs from the host JVM's"; }
}
# spin's lines of a history: its compile requests and its result lines
spin() { grep '{HotLoop}{spin}' "$tmp/$1.hist"; }

run default
printf '%s\n' "$warning" | cmp -s - "$tmp/default.err" || { cat "$tmp/default.err"; fail "default: not the warning once alone"; }
spin default | grep -q '^0x[0-9a-f]*  	{HotLoop}{spin}$' || { spin default; fail "default: spin was not compiled"; }
! spin default | grep -q ' X$' || { spin default; fail "default: spin was asked for a transfer"; }
! grep -q '^0x00000000 F	' "$tmp/default.hist" || { grep '^0x00000000 F' "$tmp/default.hist"; fail "default: a compilation failed"; }

run transfers "NDOPT_SCHEDULE;NCOLORQUAD"
[ ! -s "$tmp/transfers.err" ] || { cat "$tmp/transfers.err"; fail "transfers on: something on standard error"; }
spin transfers | grep -q '^Compiling	{HotLoop}{spin} X$' || { spin transfers; fail "transfers on: spin was not compiled for a transfer"; }
spin transfers | grep -q '^0x[0-9a-f]*  	{HotLoop}{spin}$' || { spin transfers; fail "transfers on: spin's transfer compilation failed"; }

echo "transfer threshold: ignored with a warning under the default options (spin compiled by its calls)," \
     "taken without one when the options leave transfers on"

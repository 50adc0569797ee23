#!/bin/sh
# rt_trace_compare.sh <vmrun> <classpath> <jvm32>: RtTrace on our machine with the test compiler
# (hand-made code for some of its methods, the others interpreted) prints the stack traces the
# reference machine prints for the same program; with faults in compiled code it prints what
# the same machine prints interpreting only. The methods meant to run compiled were installed.
#   rt_trace_compare.sh <vmrun> <classpath> <jvm32> nall: the same with the compiler itself
# (LUMORA_COMPILEOPT=NALL) compiling what it can; its history must show compiled methods of
# RtTrace.
vm=$1 cp=$2 jvm=$3 mode=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
compiler=LumoraRtDemo
if [ "$mode" = nall ]; then
    compiler=Lumora
    export LUMORA_COMPILEOPT=NALL
fi
VARDEN_MIXED_MODE_THRESHOLD=2 $vm -Djava.compiler=$compiler -cp "$cp" RtTrace >"$tmp/vm.out" 2>"$tmp/vm.err"
echo "exit $?" >>"$tmp/vm.out"
# The reference interprets only: its compilers can crash under the emulator.
$jvm -Xint -cp "$cp" RtTrace >"$tmp/ref.out" 2>"$tmp/ref.err"
echo "exit $?" >>"$tmp/ref.out"
if ! cmp -s "$tmp/vm.out" "$tmp/ref.out"; then
    diff "$tmp/ref.out" "$tmp/vm.out" | head -40
    head -20 "$tmp/vm.err"
    echo "FAIL: output differs from the reference machine's"
    exit 1
fi
VARDEN_MIXED_MODE_THRESHOLD=2 $vm -Djava.compiler=$compiler -cp "$cp" RtTrace faults >"$tmp/vmf.out" 2>"$tmp/vmf.err"
echo "exit $?" >>"$tmp/vmf.out"
$vm -Djava.compiler=NONE -cp "$cp" RtTrace faults >"$tmp/int.out" 2>"$tmp/int.err"
echo "exit $?" >>"$tmp/int.out"
if ! cmp -s "$tmp/vmf.out" "$tmp/int.out"; then
    diff "$tmp/int.out" "$tmp/vmf.out" | head -40
    head -20 "$tmp/vmf.err"
    echo "FAIL: with faults the output differs from the interpreted run"
    exit 1
fi
if [ "$mode" = nall ]; then
    # A compiled method's history line carries its code address.
    LUMORA_COMPILING=stderr VARDEN_MIXED_MODE_THRESHOLD=2 $vm -Djava.compiler=$compiler -cp "$cp" RtTrace faults \
        >/dev/null 2>"$tmp/vmf.err"
    for m in depth deeper viaCompiled keep quot; do
        grep -q "^0x[0-9a-f]*[1-9a-f][0-9a-f]* *	{RtTrace}{$m}$" "$tmp/vmf.err" || {
            grep RtTrace "$tmp/vmf.err"; echo "FAIL: RtTrace.$m was not compiled"; exit 1; }
    done
    echo "stack traces through compiled frames as the reference machine prints them"
    exit 0
fi
for m in "depth(I)I" "deeper(I)I" "viaCompiled(I)I" "keep(I)[I" "quot(II)I" "length([I)I" "initByCall(ZI)I" \
    "initByNew(Z)Ljava/lang/Object;"; do
    grep -qF "installed RtTrace.$m" "$tmp/vmf.err" || { cat "$tmp/vmf.err"; echo "FAIL: RtTrace.$m was not compiled"; exit 1; }
done
for m in boom fail where make garbage; do
    if grep -q "installed RtTrace.$m" "$tmp/vmf.err"; then
        echo "FAIL: RtTrace.$m should have stayed interpreted"
        exit 1
    fi
done
echo "stack traces through compiled frames as the reference machine prints them"

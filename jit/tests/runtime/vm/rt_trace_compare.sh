#!/bin/sh
# rt_trace_compare.sh --keep-reference <file> <classpath> <jvm32>: runs RtTrace on the reference
# machine (interpreting only: its compilers can crash under the emulator) and keeps its standard
# output, with a last line "exit <status>", in <file> for the checks below.
# rt_trace_compare.sh <vmrun> <classpath> <file>: RtTrace on our machine with the test compiler
# (hand-made code for some of its methods, the others interpreted) prints the stack traces the
# reference machine printed for the same program (kept in <file>); with faults in compiled code
# it prints what the same machine prints interpreting only. The methods meant to run compiled
# were installed.
#   rt_trace_compare.sh <vmrun> <classpath> <file> nall: the same with the compiler itself
# (LUMORA_COMPILEOPT=NALL) compiling what it can; its history must show compiled methods of
# RtTrace.
if [ "$1" = --keep-reference ]; then
    keep=$2 cp=$3 jvm=$4
    rm -f "$keep" "$keep.tmp"
    $jvm -Xint -cp "$cp" RtTrace >"$keep.tmp" 2>"$keep.err"
    echo "exit $?" >>"$keep.tmp"
    mv "$keep.tmp" "$keep"
    echo "reference run kept in $keep ($(wc -l <"$keep") lines)"
    exit 0
fi
vm=$1 cp=$2 ref=$3 mode=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ -r "$ref" ] || { echo "FAIL: no reference run kept in $ref"; exit 1; }
compiler=LumoraRtDemo
if [ "$mode" = nall ]; then
    compiler=Lumora
    export LUMORA_COMPILEOPT=NALL
fi
VARDEN_MIXED_MODE_THRESHOLD=2 $vm -Djava.compiler=$compiler -cp "$cp" RtTrace >"$tmp/vm.out" 2>"$tmp/vm.err"
echo "exit $?" >>"$tmp/vm.out"
if ! cmp -s "$tmp/vm.out" "$ref"; then
    diff "$ref" "$tmp/vm.out" | head -40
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

#!/bin/sh
# rt_vm_compare.sh <vmrun> <classpath>: RtDemo on our machine with the test compiler (hand-made
# code for its methods) prints what the same machine prints interpreting only, and the methods
# were installed as compiled code. (The reference machine cannot take a divide fault under the
# emulator; the interpreter's results are checked against it by the corpus tests.)
vm=$1 cp=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
VARDEN_MIXED_MODE_THRESHOLD=2 $vm -Djava.compiler=LumoraRtDemo -cp "$cp" RtDemo >"$tmp/vm.out" 2>"$tmp/vm.err"
echo "vm exit $?" >>"$tmp/vm.out"
$vm -Djava.compiler=NONE -cp "$cp" RtDemo >"$tmp/ref.out" 2>"$tmp/ref.err"
echo "vm exit $?" >>"$tmp/ref.out"
if ! cmp -s "$tmp/vm.out" "$tmp/ref.out"; then
    diff "$tmp/ref.out" "$tmp/vm.out" | head -30
    cat "$tmp/vm.err" | head -20
    echo "FAIL: output differs from the interpreted run"
    exit 1
fi
for m in "sum6(IIIIII)I" "fib(I)I" "quot(II)I" "viaInterp(II)I" "lsub(JIJ)J" "length([I)I" "rethrow(Ljava/lang/RuntimeException;)V" "areaOf(LRtDemo;)I" "areaOfShape(LRtShape;)I"; do
    grep -qF "installed RtDemo.$m" "$tmp/vm.err" || { cat "$tmp/vm.err"; echo "FAIL: RtDemo.$m was not compiled"; exit 1; }
done
if grep -q "installed RtDemo.helper" "$tmp/vm.err"; then
    echo "FAIL: helper should have stayed interpreted"
    exit 1
fi
echo "same output as the interpreted run; $(grep -c installed "$tmp/vm.err") methods ran compiled"

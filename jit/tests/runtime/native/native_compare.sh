#!/bin/sh
# native_compare.sh <vmrun> <jvm32> <classpath> <libdir>: NatDemo on our machine with the
# compiler (every method compiled at its first call) prints what the reference machine
# prints, and its natives ran through compiled glue (viaJava: compiled Java code calling them).
vm=$1 ref=$2 cp=$3 lib=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The compile history goes to its own file; the compiler's notes of methods it leaves to the
# interpreter (printed with the history on) are not the program's output.
VARDEN_MIXED_MODE_THRESHOLD=0 LUMORA_COMPILEOPT="NALL" LUMORA_COMPILING="$tmp/hist" \
    $vm -Djava.library.path="$lib" -cp "$cp" NatDemo >"$tmp/vm.raw" 2>"$tmp/vm.err"
echo "exit $?" >>"$tmp/vm.raw"
# the notes of failed stages, flushed as they happen (between a print and its line end too)
perl -0pe 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/vm.raw" >"$tmp/vm.out"
# The reference interprets only: its compilers can crash under the emulator.
$ref -Xint -Djava.library.path="$lib" -cp "$cp" NatDemo >"$tmp/ref.out" 2>"$tmp/ref.err"
echo "exit $?" >>"$tmp/ref.out"
if ! cmp -s "$tmp/vm.out" "$tmp/ref.out"; then
    diff "$tmp/ref.out" "$tmp/vm.out" | head -40
    head -20 "$tmp/vm.err"
    echo "FAIL: output differs from the reference machine"
    exit 1
fi
for m in add mix scale halve negate isNull lowByte lowChar lowShort greet pick sum squares thrower callTwice \
         callThrowing manyLocals lockedStatic plusBase lockedInstance wide viaJava; do
    grep -q "^0x[0-9a-f]*[1-9a-f][0-9a-f]* *	{NatDemo}{$m}\$" "$tmp/hist" ||
        { grep "NatDemo" "$tmp/hist" | head -60; echo "FAIL: NatDemo.$m did not get compiled glue"; exit 1; }
done
echo "same output as the reference machine; the natives ran through compiled glue"

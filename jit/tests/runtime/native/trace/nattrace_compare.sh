#!/bin/sh
# nattrace_compare.sh <vmrun> <jvm32> <classpath> <libdir>: NatTrace on our machine with every
# method compiled at its first call prints the stack traces the reference machine prints
# (natives called by compiled code, calling back into Java), and the methods whose frames
# those traces go through ran compiled.
vm=$1 ref=$2 cp=$3 lib=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
VARDEN_MIXED_MODE_THRESHOLD=0 LUMORA_COMPILEOPT="NALL;STACK_CUTTING" LUMORA_COMPILING="$tmp/hist" \
    $vm -Djava.library.path="$lib" -cp "$cp" NatTrace >"$tmp/vm.raw" 2>"$tmp/vm.err"
echo "exit $?" >>"$tmp/vm.raw"
# the notes of failed stages, flushed as they happen (between a print and its line end too)
perl -0pe 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/vm.raw" >"$tmp/vm.out"
$ref -Xint -Djava.library.path="$lib" -cp "$cp" NatTrace >"$tmp/ref.out" 2>"$tmp/ref.err"
echo "exit $?" >>"$tmp/ref.out"
if ! cmp -s "$tmp/vm.out" "$tmp/ref.out"; then
    diff "$tmp/ref.out" "$tmp/vm.out" | head -60
    head -20 "$tmp/vm.err"
    echo "FAIL: output differs from the reference machine"
    exit 1
fi
# (catching and instanceLevel stay interpreted while handlers with calls of virtual methods
# do not compile; the traces through them are checked all the same.)
for m in callUp callFail callInstance level1 level2 again failing; do
    grep -q "^0x[0-9a-f]*[1-9a-f][0-9a-f]* *	{NatTrace}{$m}\$" "$tmp/hist" ||
        { grep "NatTrace" "$tmp/hist" | head -40; echo "FAIL: NatTrace.$m was not compiled"; exit 1; }
done
echo "same traces as the reference machine; the natives and their callers ran compiled"

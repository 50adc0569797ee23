#!/bin/sh
# Runs a program on a reference Java runtime and on our virtual machine interpreted, then with
# the compiler, and checks both outputs against the reference's and the compile history for the
# methods that must have been compiled (and those that must have been given up).
#   cg_vm_check.sh keep "<vm command>" <classpath> <class> "<reference java command>" <file>
#       the reference's and the interpreted run give the same output, kept in <file>
#   cg_vm_check.sh "<vm command>" <classpath> <class> <file> "<compile options>" \
#                  <method>... [-- <method given up>...]
#       the run with the compiler gives the output kept in <file> by the keep mode
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if [ "$1" = keep ]; then
    vm=$2 cp=$3 cls=$4 ref=$5 keep=$6
    rm -f "$keep"
    # shellcheck disable=SC2086 # the reference command may carry options
    $ref -cp "$cp" "$cls" >"$tmp/ref.out" 2>"$tmp/ref.err" || fail "reference run: $(cat "$tmp/ref.err")"
    expected=$(cat "$tmp/ref.out")
    [ -n "$expected" ] || fail "the reference printed nothing"
    $vm -Djava.compiler=NONE -cp "$cp" "$cls" >"$tmp/int.out" 2>"$tmp/int.err" || fail "interpreted run: $(cat "$tmp/int.err")"
    [ "$(cat "$tmp/int.out")" = "$expected" ] || fail "interpreted output $(cat "$tmp/int.out"), expected $expected"
    mkdir -p "$(dirname "$keep")" && cp "$tmp/ref.out" "$keep" || fail "cannot keep the output in $keep"
    echo "$cls: $expected interpreted and on the reference (kept)"
    exit 0
fi
vm=$1 cp=$2 cls=$3 kept=$4 opts=$5
shift 5
[ -r "$kept" ] || fail "no output kept in $kept"
expected=$(cat "$kept")
[ -n "$expected" ] || fail "the kept output is empty"

VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILEOPT="$opts" LUMORA_COMPILING="$tmp/hist" \
    $vm -cp "$cp" "$cls" >"$tmp/jit.raw" 2>"$tmp/jit.err" || fail "compiled run: $(cat "$tmp/jit.err")"
# a compilation left at a stage prints its exit on standard output
# the notes of failed stages, flushed as they happen (between a print and its line end too)
perl -0pe 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/jit.raw" >"$tmp/jit.out"
[ "$(cat "$tmp/jit.out")" = "$expected" ] || fail "output with the compiler $(cat "$tmp/jit.out"), expected $expected"

want=compiled
for m in "$@"; do
    if [ "$m" = "--" ]; then
        want=failed
        continue
    fi
    line=$(grep -F "{$cls}{$m}" "$tmp/hist" | grep -v -e '^Compiling' -e '^Gave up' | head -1)
    case "$want:$line" in
    compiled:0x00000000*|compiled:) fail "$cls.$m not compiled: '$line'" ;;
    failed:0x00000000*) ;;
    failed:*) fail "$cls.$m should have been given up: '$line'" ;;
    esac
    echo "$cls.$m $want"
done
echo "$cls: $expected compiled, as the reference and the interpreter print it"

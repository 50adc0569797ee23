#!/usr/bin/env bash
# Calls of a method to itself, compiled with the bytecode optimizer and inlining on (NALL less
# NBCOPT and NINLINING, the quadruple class flow left out as in every NALL-based string):
#   recursion_check.sh "[EMULATOR] VMRUN" CLASSES JAVAP OBJDUMP
# vj.DeepRecursion: acc(1000000, 0) (a tail call) and sum(1000000) (n + sum(n - 1)) on a thread
# of a machine whose stack is too small for them interpreted (both end with StackOverflowError
# there) return what a loop computes, 1784293664.
# vj.Recursion: the compile history names the methods whose self-calls became loops and those whose
# body was copied one level into itself, and none for the methods whose calls must stay (a call in
# a try region, a call on another object from a synchronized method, a call after local 0 was
# overwritten). In the IR after the bytecode optimizer the looping methods call themselves nowhere
# (the constant-pool index of their own method reference, read by javap, is on no call), and in
# their machine code, read by objdump, no call of a Java method is left; with every optimisation
# off (NALL) the same methods do call themselves there.
set -u
vm=$1 cp=$2 javap=$3 objdump=$4
opts='NALL;NQCLASSFLOW;NBCOPT{none}{none};NINLINING{none}{none}'
tmp=$(mktemp -d "${TMPDIR:-/tmp}/recursion.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2

# ---- a million calls deep
deep() { # deep <tag> <vm options...>
    local tag=$1
    shift
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    timeout -k 5 300 $vm -Xss256k "$@" -cp "$cp" vj.DeepRecursion >"$tmp/$tag.out" 2>"$tmp/$tag.err" </dev/null ||
        fail "DeepRecursion ($tag) ended with status $?: $(head -3 "$tmp/$tag.err")"
}
LUMORA_COMPILEOPT="$opts" deep compiled
deep interpreted -Djava.compiler=NONE
loop=$(sed -n 's/^iterative //p' "$tmp/compiled.out")
[ "$loop" = 1784293664 ] || fail "the loop computed '$loop'"
printf 'warm 0\nacc %s\nsum %s\niterative %s\n' "$loop" "$loop" "$loop" | cmp -s - "$tmp/compiled.out" ||
    fail "compiled: $(tr '\n' ';' <"$tmp/compiled.out")"
printf 'warm 0\nacc: StackOverflowError\nsum: StackOverflowError\niterative %s\n' "$loop" |
    cmp -s - "$tmp/interpreted.out" || fail "interpreted: $(tr '\n' ';' <"$tmp/interpreted.out")"
echo "DeepRecursion: acc and sum a million deep = the loop's $loop compiled; StackOverflowError interpreted"

# ---- the transformations of vj.Recursion
run() { # run <tag> <options>: the IR after the bytecode optimizer and the code of its methods
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2" LUMORA_COMPILING="$tmp/$1.hist" LUMORA_DEBUGOPT="bopt{vj/Recursion}{*};codegen{vj/Recursion}{*}" \
        timeout -k 5 300 $vm -cp "$cp" vj.Recursion >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "Recursion under $2 ended with status $?: $(head -3 "$tmp/$1.err")"
}
run on "$opts"
run off NALL
history() { # history <kind> <method> <count>
    local n
    n=$(grep -c "^$1	{vj/Recursion}{$2} at pc [0-9]*\$" "$tmp/on.hist")
    [ "$n" = "$3" ] || fail "$2: $n '$1' lines in the compile history, not $3"
}
loops="acc gcd halve swapped countDown hops afterHandler lockedCount sum fact plusK alternate mixed products loopFirst headLoop"
for m in acc gcd halve swapped countDown hops afterHandler lockedCount; do history Tail-recursion $m 1; done
for m in sum fact plusK alternate mixed products loopFirst headLoop; do history Accumulated $m 1; done
for m in thrower depthSum mulThenAdd lockedStatic; do history Unfolded $m 1; done
for m in fib lockedTree; do history Unfolded $m 2; done
history Tail-recursion collatz 1
history Unfolded collatz 1
for m in viaHandler lockedChain; do
    grep -q "^[A-Za-z-]*	{vj/Recursion}{$m} at pc " "$tmp/on.hist" && fail "$m: its self-calls were transformed"
done
grep -q '^[A-Za-z-]*	{vj/RecursionShapes}{swapLock} at pc ' "$tmp/on.hist" && fail "swapLock: its self-call was transformed"
grep -q '^Accumulated	{vj/RecursionShapes}{gotoFirst} at pc ' "$tmp/on.hist" || fail "gotoFirst: no accumulator loop"
echo "compile history: 8 tail-recursive methods, 8 with accumulators, 7 copied one level (fib and lockedTree twice)"

dump() { # dump <tag> <method>: its IR after the bytecode optimizer
    sed -n "/^---- IR {vj\/Recursion}{$2(.*} after the bytecode optimizer/,/^  dfs=/p" "$tmp/$1.out"
}
"$javap" -v -cp "$cp" vj.Recursion >"$tmp/javap.txt" || fail "javap"
self_calls() { # self_calls <tag> <method>: the calls in its IR of its own method reference
    local k
    k=$(sed -n "s/^ *#\([0-9]*\) = Methodref .*\/\/ vj\/Recursion\.$2:.*/\1/p" "$tmp/javap.txt")
    [ -n "$k" ] || fail "no method reference of $2"
    dump "$1" "$2" | awk -v k="$k" '
        function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        / opc=5[3-9] / { split($0, a, " idx="); split(a[2], b, " "); if (hex(b[1]) % 65536 == k) n++ }
        END { print n + 0 }'
}
code_calls() { # code_calls <tag> <method>: calls of Java methods (through a method's code slot) in its code
    awk -v pat="{vj/Recursion}{$2(" '/^---- code /{f = index($0, pat) > 0; n += f; next} f' "$tmp/$1.out" |
        perl -ne 'print pack("H*", join("", split))' >"$tmp/$2.bin"
    [ -s "$tmp/$2.bin" ] || fail "no code dumped for $2 ($1)"
    "$objdump" -D -b binary -mi386 -M intel "$tmp/$2.bin" | awk -F'\t' 'NF >= 3 { if ($3 ~ /^int3 *$/) exit; print $3 }' |
        grep -c -E '^call +DWORD PTR ds:0x[0-9a-f]+ *$'
}
for m in $loops; do
    dump on "$m" | grep -q . || fail "no IR of $m"
    [ "$(self_calls on "$m")" = 0 ] || fail "$m: a call of itself is left in its IR"
    [ "$(self_calls off "$m")" -ge 1 ] || fail "$m: no call of itself in its IR under NALL"
    # lockedCount calls Thread.holdsLock
    want=0
    [ "$m" = lockedCount ] && want=1
    [ "$(code_calls on "$m")" = $want ] || fail "$m: $(code_calls on "$m") calls of Java methods in its code, not $want"
    [ "$(code_calls off "$m")" -gt $want ] || fail "$m: no call of itself in its code under NALL"
done
# fib copied once for each of its two calls: each copy keeps two calls of fib.
[ "$(self_calls on fib)" = 4 ] || fail "fib: $(self_calls on fib) calls of itself in its IR, not 4"
[ "$(code_calls on fib)" = 4 ] || fail "fib: $(code_calls on fib) calls in its code, not 4"
echo "IR and code: no call of itself in the 16 looping methods (each calls itself under NALL); fib keeps 4 calls in its 2 copies"
exit 0

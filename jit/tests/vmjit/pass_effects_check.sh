#!/usr/bin/env bash
# The effect of each quadruple pass under the default options (LUMORA_COMPILEOPT unset), in one
# run of vj.PassEffects with its IR dumped after every pass (debug option phases(il)) and its
# machine code (debug option codegen, read back by objdump):
#   pass_effects_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP "REFERENCE JAVA"
# One method of the program per row; each row names the pass, the method, and what the dump after
# the pass (its first run unless said) or the code must show, worked out by hand from the source:
# counts of quadruples, the blocks they stand in, or their operands. The program prints what the
# reference runtime prints. PASS_EFFECTS_COPT (environment), when set, is the option string of the
# run instead of the default one: with a pass switched off, its rows fail.
vm=$1 cp=$2 objdump=$3 ref=$4
. "$(dirname "$0")/dump_lib.sh" passeffects
failed=0
if [ -n "${PASS_EFFECTS_COPT:-}" ]; then export LUMORA_COMPILEOPT=$PASS_EFFECTS_COPT; else unset LUMORA_COMPILEOPT; fi
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILING="$tmp/hist" LUMORA_DEBUGOPT='phases(il){vj/PassEffects}{*}codegen{vj/PassEffects}{*}' \
    timeout -k 5 500 $vm -cp "$cp" vj.PassEffects >"$tmp/out" 2>"$tmp/err" </dev/null || fail "compiled run: $(head -5 "$tmp/err")"
# shellcheck disable=SC2086
timeout -k 5 300 $ref -cp "$cp" vj.PassEffects >"$tmp/ref" 2>/dev/null </dev/null || fail "reference run"
program_output "$tmp/out" both | cmp -s - "$tmp/ref" || fail "output differs from the reference runtime's"

# quads <method> <pass> [first|last]: the quadruples left after the pass ("opcode operands" a
# line, the removed ones dropped), with "BB <n> <succ list>" before each block's.
quads() {
    ir_dump "$tmp/out" "{vj/PassEffects}{$1(" "$2" "${3:-first}" |
        awk '/^  BB / { s = $0; sub(/.*succ=\{/, "", s); sub(/\}.*/, "", s); print "BB " $2 " " s; next }
             /^    \[/ && !/\] removed$/ { sub(/^    \[[0-9]+\] /, ""); print }'
}
# count <regex> <file>: lines matching.
count() { grep -c -E "$1" "$2" || true; }
# in_loops <regex> <file>: quadruples matching in blocks that are their own successor (the loop
# bodies these methods have) or in the blocks between such a block's number and a lower target.
in_loops() {
    awk -v re="$1" '/^BB / { b = $2; self = 0; for (i = 3; i <= NF; i++) if ($i == b) self = 1; next }
                    self && $0 ~ re { n++ } END { print n + 0 }' "$2"
}
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1: $2"; failed=1; }
# row <pass> <method> <what must hold>, then the check: true when it holds.
row() { label="$1 / $2: $3"; }
# expect <n> <actual>: the row holds when they are equal.
expect() { if [ "$1" = "$2" ]; then ok "$label"; else bad "$label" "wanted $1, found $2"; fi; }

# Forward copy propagation: b and c are copies of a; after the first dead-store run the method
# is the product and the sum reading the parameter, no move left.
quads copyForward dataflow_Q_deadstore >"$tmp/q"
row "copy propagation, forward" copyForward "no move, two operations"
expect "0 2" "$(count '^IMOVE' "$tmp/q") $(count '^IOP2' "$tmp/q")"
# Backward copy propagation: the product is computed straight into r (t is written again before
# r is read): the product's local is written by no later quadruple.
quads copyBackward dataflow_Q_bwd_copypropa >"$tmp/q"
row "copy propagation, backward" copyBackward "the product computed into the local the return's product reads"
d=$(sed -n 's/^IOP2\/3 \(I[0-9]*\) <- .*/\1/p' "$tmp/q" | head -1)
expect 0 "$(awk -v d="$d" 'seen && $2 == d { n++ } /^IOP2\/3 / && $2 == d { seen = 1 } END { print n + 0 }' "$tmp/q")"
# Dead stores: x = a * 7 is overwritten before any read: the multiply goes.
quads deadStore dataflow_Q_deadstore >"$tmp/q"
row "dead-store elimination" deadStore "no multiply, one add"
expect "0 1" "$(count '^IOP2/3 ' "$tmp/q") $(count '^IOP2' "$tmp/q")"
# Folding: k = 42 decides the branch: no compare is left and the sum adds the literal 42.
quads foldBranch dataflow_Q_copypropa >"$tmp/q"
row "constant folding" foldBranch "no compare, a + 42"
expect "0 1" "$(count '^ICMP' "$tmp/q") $(count '^IOP2/1 I[0-9]+ <- I[0-9]+, I#42 ' "$tmp/q")"
# Commoning within a block and across blocks: a * b is computed once.
for m in cseBlock cseBlocks; do
    quads $m dataflow_Q_commoning >"$tmp/q"
    row "commoning" $m "one multiply"
    expect 1 "$(count '^IOP2/3 ' "$tmp/q")"
done
# Loop-invariant motion: a * b leaves the loop (one multiply, in no loop block).
quads invariant dataflow_Q_commoning >"$tmp/q"
row "commoning, loop invariant" invariant "one multiply, outside the loop"
expect "1 0" "$(count '^IOP2/3 ' "$tmp/q") $(in_loops '^IOP2/3 ' "$tmp/q")"
# Null checks. Repeated: v is dereferenced three times and checked once from quadruple generation
# on, and the last check is folded into the dereference (none left at the end).
quads nullRepeated generate_quadruple >"$tmp/q"
quads nullRepeated propagate_non_rare_path_with_dfs_search last >"$tmp/q2"
row "null checks, repeated" nullRepeated "one check for three dereferences, none at the end"
expect "1 0" "$(count '^NULLCHECK' "$tmp/q") $(count '^NULLCHECK' "$tmp/q2")"
# this: the receiver (the local of the first parameter) is never checked.
quads nullThis generate_quadruple >"$tmp/q"
this=$(sed -n 's/^APARAM[^ ]* \(A[0-9]*\) <- A@0\/0 .*/\1/p' "$tmp/q")
row "null checks, this" nullThis "no check of the receiver"
expect "1 0" "$(grep -c '^APARAM' "$tmp/q") $(count "^NULLCHECK[^ ]* - <- $this " "$tmp/q")"
# After new: the new array is never null; the class flow on quadruples removes its check.
quads nullAfterNew dataflow_Q_classflow >"$tmp/q"
row "null checks, after new" nullAfterNew "no check"
expect 0 "$(count '^NULLCHECK' "$tmp/q")"
# Hoisted: the check of p leaves the loop that reads p's field on every trip.
quads nullHoisted dataflow_Q_nullcheck >"$tmp/q"
row "null checks, hoisted" nullHoisted "one check, outside the loop"
expect "1 0" "$(count '^NULLCHECK' "$tmp/q") $(in_loops '^NULLCHECK' "$tmp/q")"
# Explicit: the check of v before its length goes into the length's load (the call's own check
# of o stays).
quads nullExplicit dataflow_Q_explicit_nullcheck >"$tmp/q"
row "null checks, explicit" nullExplicit "only the call's check left"
expect 1 "$(count '^NULLCHECK' "$tmp/q")"
# Explicit checks held by a type test: the receiver's check and the loop's type test of the
# receiver leave the loop; the test, marked as reading a non-null object, keeps the check in
# front of it in its block.
quads typeTestLoop dataflow_Q_explicit_nullcheck >"$tmp/q"
row "null checks, explicit, held" typeTestLoop "the type test behind the check of its operand"
expect held "$(awk '/^BB / { split("", c); next } /^NULLCHECK / { c[$4] = 1; next }
                    /^INSTANCEOF/ { printf "%s%s", sep, ($4 in c ? "held" : "bare"); sep = " " }' "$tmp/q")"
# Bound checks at constant indices: the check of index 3 covers 0, 1 and 2.
quads constIndices dataflow_Q_arraycheck >"$tmp/q"
row "bound checks" constIndices "one check of four"
expect 1 "$(count '^SIZECHECK' "$tmp/q")"
# A cast after instanceof (one checkcast in the class file): no cast from quadruple generation on.
quads castAfterInstanceof generate_quadruple >"$tmp/q"
row "class flow" castAfterInstanceof "no cast, the instanceof kept"
expect "0 1" "$(count '^CHECKCAST' "$tmp/q") $(count '^INSTANCEOF' "$tmp/q")"
# Class-initialisation checks: Later, not initialised when the method compiles, is read twice:
# one check is left.
quads clinitTwice dataflow_Q_clsinitialize >"$tmp/q"
row "class-initialisation checks" clinitTwice "one check of two"
expect 1 "$(count '^CLSINIT' "$tmp/q")"
# Scalar replacement outside loops: no allocation and no field access of the point are left.
quads scalar dataflow_Q_fsescape >"$tmp/q"
row "escape analysis, scalar replacement" scalar "no allocation, no field access"
expect 0 "$(count '^(NEW|[A-Z]GETFIELD|[A-Z]PUTFIELD)' "$tmp/q")"
# Lock removal: the inlined synchronized methods' monitors on the box go.
quads lockRemoval dataflow_Q_fsescape >"$tmp/q"
row "escape analysis, lock removal" lockRemoval "no monitor quadruple"
expect 0 "$(count '^SYNC' "$tmp/q")"
# Frame allocation: the int[4] and the two points are marked for the frame (0x400 in the second
# tag word), and the code calls nothing before its first return (the calls after it are the
# out-of-line throws of its checks).
quads frameObjects dataflow_Q_fsescape >"$tmp/q"
row "escape analysis, frame allocation" frameObjects "three allocations in the frame, no call before the return"
marked=$(grep -E '^(NEW|NEWARRAY)' "$tmp/q" | sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' |
    while read -r t; do [ $((0x$t & 0x400)) -ne 0 ] && echo x; done | wc -l)
code_listing "$tmp/out" '{vj/PassEffects}{frameObjects(' "$tmp/frame.listing"
calls=$(cut -f2 "$tmp/frame.listing" | awk '/^ret/ { exit } /^call/ { n++ } END { print n + 0 }')
expect "3 3 0" "$(count '^(NEW|NEWARRAY)' "$tmp/q") $marked $calls"
# Arrays of each element size (long, byte, char, reference, short) of literal lengths, all in the
# frame; each is filled to its last element, so a body laid out smaller than its elements would
# change the output.
quads frameArrays dataflow_Q_fsescape >"$tmp/q"
row "escape analysis, frame allocation" frameArrays "five arrays in the frame"
marked=$(grep -E '^A?NEWARRAY' "$tmp/q" | sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' |
    while read -r t; do [ $((0x$t & 0x400)) -ne 0 ] && echo x; done | wc -l)
expect "5 5" "$(count '^A?NEWARRAY' "$tmp/q") $marked"
# Register allocation with handlers: the loop of copyAfterTry, outside its try region, stores into
# no frame slot and has as many instructions as copyPlain's, the same method without the region
# (a loop: the run from the target of the last backward conditional jump up to that jump).
loop() {
    code_listing "$tmp/out" "{vj/PassEffects}{$1(" "$tmp/$1.listing"
    awk -F'\t' 'function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        { a[NR] = hex($1); ins[NR] = $2 }
        $2 ~ /^j(l|le|g|ge|b|be|a|ae|e|ne) 0x[0-9a-f]+$/ { t = $2; sub(/.* 0x/, "", t); if (hex(t) < a[NR]) { head = hex(t); back = NR } }
        END { for (i = 1; i <= back; i++) if (a[i] >= head) print ins[i] }' "$tmp/$1.listing" >"$tmp/$1.loop"
}
loop copyAfterTry
loop copyPlain
row "register allocation, handler uses" copyAfterTry "the loop after the try region: no frame store, as long as without the region"
with=$(wc -l <"$tmp/copyAfterTry.loop") without=$(wc -l <"$tmp/copyPlain.loop")
stores=$(count '^mov DWORD PTR \[e[sb]p(\+0x[0-9a-f]+)?\],' "$tmp/copyAfterTry.loop")
if [ "$without" -gt 0 ]; then expect "0 $without" "$stores $with"; else bad "$label" "copyPlain has no loop"; fi

[ "$failed" = 0 ] || fail "rows above failed"
echo "vj.PassEffects: every pass's effect shown under the default options, output the reference runtime's"

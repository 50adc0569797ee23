#!/usr/bin/env bash
# Commoning seen in the IR dump and in the machine code of vj.Commons.sumFields, a loop summing
# this.f and a static:
#   commoning_dump_check.sh "[EMULATOR] VMRUN_G" CLASSES OBJDUMP [KEPT]
# Under commoning with the loop structure built (debug options phases(il) and codegen for the
# method), the program prints what the interpreter prints; after the last commoning run the IR
# holds one IGETFIELD and one IGETSTATIC, both in a block before the loop's first block (the
# target of its back edge); the code, as objdump reads it, loads the static once and reads
# through a register (not the stack) only before the loop's backward jump target, none inside the
# loop. The same checks fail with commoning off (the loads stay in the loop). And the store of
# the static in vj.Commons.sinkThis's loop leaves the loop: after the last commoning run no
# IPUTSTATIC is in a block of the loop and one is after it; with the put side off it stays in.
# The interpreter's output is the run a baseline entry kept in the folder KEPT, when given.
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" commondump
base='NALL;NQCLASSFLOW;NBCOPT{none}{none};NQCOMMONING_PUT{none}{none};NIPA{none}{none};NIPA_ST{none}{none};NBBDFSSORT{none}{none};NLOOPINFO{none}{none};NDUPLPCNTR{none}{none}'
interpreted_output "$vm" "$cp" vj.Commons "$tmp/int.out" "$kept" || fail "the interpreted run failed"

# check <name> <options>: 0 when the loads of sumFields are out of its loop in the IR and the code.
check() {
    local name=$1 copt=$2 out=$tmp/$1
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$copt" LUMORA_DEBUGOPT='phases(il){vj/Commons}{sumFields};codegen{vj/Commons}{sumFields}' \
        timeout -k 5 300 $vm -cp "$cp" vj.Commons >"$out.out" 2>"$out.err" </dev/null || fail "$name: the run failed"
    program_output "$out.out" both | cmp -s - "$tmp/int.out" ||
        fail "$name: output differs from the interpreter's"
    # The last dump after commoning (after the arithmetic transforms when commoning is off).
    awk '/^---- IR .*\{vj\/Commons\}\{sumFields\(/ { if ($0 ~ / after dataflow_Q_(commoning|arraycheck)$/) { n++; buf = "" ; on = 1 } else on = 0; next }
         /^---- / { on = 0 } on { sect[n] = sect[n] $0 "\n" } END { printf "%s", sect[n] }' "$out.out" >"$out.ir"
    [ -s "$out.ir" ] || fail "$name: no IR dump of sumFields"
    # blocks of the loads, and the first block of the loop (the lowest target of an edge going back)
    awk '/^  BB / { b = $2 + 0; if ($0 !~ /succ=\{/) next; s = $0; sub(/.*succ=\{/, "", s); sub(/\}.*/, "", s)
                     n = split(s, t, " "); for (i = 1; i <= n; i++) if (t[i] + 0 <= b && (head == "" || t[i] + 0 < head)) head = t[i] + 0; next }
         /\] IGETFIELD / { f++; fb = b } /\] IGETSTATIC / { g++; gb = b }
         END { print f + 0, g + 0, fb + 0, gb + 0, (head == "" ? -1 : head) }' "$out.ir" >"$out.ir.sum"
    read -r nf ng fb gb head <"$out.ir.sum"
    echo "$name: IR: $nf IGETFIELD (block $fb), $ng IGETSTATIC (block $gb), loop from block $head"
    [ "$head" -ge 0 ] || fail "$name: no loop in the IR"
    local ir_ok=1
    { [ "$nf" -eq 1 ] && [ "$ng" -eq 1 ] && [ "$fb" -lt "$head" ] && [ "$gb" -lt "$head" ]; } || ir_ok=0
    # The code.
    code_listing "$out.out" '{vj/Commons}{sumFields(' "$out.s"
    # the loop: the lowest target of a backward jump, and that jump
    awk -F'\t' '
        function hex(s,   v, i) { v = 0; s = tolower(s); sub(/^0x/, "", s)
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
        { addr[NR] = hex($1); ins[NR] = $2 }
        $2 ~ /^j[a-z]+ 0x[0-9a-f]+$/ { split($2, p, " "); t = hex(p[2]); if (t < hex($1) && (top == "" || t < top)) { top = t; bot = hex($1) } }
        END {
            if (top == "") { print "-1 0 0 0 0"; exit }
            for (i = 1; i <= NR; i++) {
                st = ins[i] ~ /^mov e[a-z]+,ds:0x/
                fl = ins[i] ~ /^mov e[a-z]+,DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)(\+0x[0-9a-f]+)?\]$/
                if (addr[i] >= top && addr[i] <= bot) { sinside += st; finside += fl } else if (addr[i] < top) { sbefore += st; fbefore += fl }
            }
            print top, sbefore + 0, fbefore + 0, sinside + 0, finside + 0
        }' "$out.s" >"$out.s.sum"
    read -r top sbe fbe sin fin <"$out.s.sum"
    echo "$name: code: loop from $top; before it $sbe static and $fbe register-based loads, inside $sin and $fin"
    [ "$top" -ge 0 ] || fail "$name: no backward jump in the code of sumFields"
    local code_ok=1
    { [ "$sbe" -eq 1 ] && [ "$sin" -eq 0 ] && [ "$fbe" -ge 1 ] && [ "$fin" -eq 0 ]; } || code_ok=0
    [ $ir_ok -eq 1 ] && [ $code_ok -eq 1 ]
}
check commoning "$base;NQCOMMONING{none}{none}" || fail "under commoning the loads of sumFields are not before its loop (IR $(cat "$tmp/commoning.ir.sum"), code $(cat "$tmp/commoning.s.sum"))"
if check off "$base"; then
    fail "with commoning off the check passes too: it does not tell"
fi
echo "sumFields: one load of this.f and of the static, before the loop"

# sink <name> <options>: 0 when sinkThis's store of the static is out of its loop in the IR.
sink() {
    local name=$1 copt=$2 out=$tmp/sink-$1
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$copt" LUMORA_DEBUGOPT='phases(il){vj/Commons}{sinkThis}' \
        timeout -k 5 300 $vm -cp "$cp" vj.Commons >"$out.out" 2>"$out.err" </dev/null || fail "$name: the run failed"
    grep -v -e '^---- ' -e '^  ' "$out.out" | cmp -s - "$tmp/int.out" || fail "$name: output differs from the interpreter's"
    awk '/^---- IR .*\{vj\/Commons\}\{sinkThis\(/ { if ($0 ~ / after dataflow_Q_commoning$/) { n++; on = 1 } else on = 0; next }
         /^---- / { on = 0 } on { sect[n] = sect[n] $0 "\n" } END { printf "%s", sect[n] }' "$out.out" >"$out.ir"
    [ -s "$out.ir" ] || fail "$name: no IR dump of sinkThis"
    # the loop: from the lowest target of an edge going back to that edge's block
    awk '/^  BB / { b = $2 + 0; if ($0 ~ /succ=\{/) { s = $0; sub(/.*succ=\{/, "", s); sub(/\}.*/, "", s)
                     n = split(s, t, " "); for (i = 1; i <= n; i++) if (t[i] + 0 <= b && (head == "" || t[i] + 0 < head)) { head = t[i] + 0; latch = b } }
                   next }
         /\] IPUTSTATIC / { st[b]++ }
         END { for (k in st) if (head != "" && k + 0 >= head && k + 0 <= latch) inside += st[k]; else outside += st[k]
               print (head == "" ? 0 : 1), inside + 0, outside + 0 }' \
        "$out.ir" >"$out.sum"
    read -r loops inside outside <"$out.sum"
    echo "$name: sinkThis IR: $loops loop, IPUTSTATIC $inside inside, $outside outside"
    [ "$loops" -ge 1 ] || fail "$name: no loop in the IR of sinkThis"
    [ "$inside" -eq 0 ] && [ "$outside" -ge 1 ]
}
sink put "$base;NQCOMMONING{none}{none}" || fail "under commoning the store of sinkThis's static stays in its loop ($(cat "$tmp/sink-put.sum"))"
nput=${base/;NQCOMMONING_PUT\{none\}\{none\}/}
if sink noput "$nput;NQCOMMONING{none}{none}"; then
    fail "with the put side off the store check passes too: it does not tell"
fi
echo "sinkThis: the store of the static written back after the loop"

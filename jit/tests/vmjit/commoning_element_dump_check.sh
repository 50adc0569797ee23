#!/usr/bin/env bash
# Element stores leaving a loop, in the IR dump and the machine code of vj.ElementSinks:
#   commoning_element_dump_check.sh "[EMULATOR] VMRUN_G" CLASSES OBJDUMP HOST_JAVA
# Under commoning with its put side, copy propagation, dead stores, the null and index check
# passes and the loop structure (debug options phases(il) for the class, codegen for addAll), the
# program prints what the host's Java runtime prints, and after the last commoning run:
#  - addAll (a[i] += k), addLong and scale: one element load, in a block before the loop's first
#    block (the lowest target of an edge going back), and one element store, in a block after the
#    loop's last (the block of that edge); in addAll's code, as objdump reads it, the element is
#    read through a scaled index before the loop's backward jump target and written after the
#    jump, neither inside;
#  - addAndRead (b[i] read after a[i] stored, b possibly a) and addThenFail (an element store
#    that may fail after a[i] stored): the store of a[i] stays in the loop.
# With the put side off the output is the same and addAll's store stays in the loop, so that the
# check of addAll fails.
vm=$1 cp=$2 objdump=$3 java=$4
. "$(dirname "$0")/dump_lib.sh" elemdump
base='NALL;NQCLASSFLOW;NBCOPT{none}{none};NIPA{none}{none};NIPA_ST{none}{none};NBBDFSSORT{none}{none};NLOOPINFO{none}{none};NDUPLPCNTR{none}{none}'
base="$base;NQCOMMONING{none}{none};NQCOPYPROPA{none}{none};NQDEADSTORE{none}{none};NQARRAYCHECK{none}{none};NQNULLCHECK{none}{none}"
timeout -k 5 300 "$java" -cp "$cp" vj.ElementSinks >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"

run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/ElementSinks}{*};codegen{vj/ElementSinks}{addAll}' \
        timeout -k 5 300 $vm -cp "$cp" vj.ElementSinks >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    program_output "$tmp/$1.out" both | cmp -s - "$tmp/ref.out" ||
        fail "$1: output differs from the host's"
}
# ir <tag> <method> <load> <store>: "loads-before loads-inside stores-inside stores-after loops" in
# the method's IR after the last commoning run; the loop runs from the lowest target of an edge
# going back to the block of that edge.
ir() {
    ir_dump "$tmp/$1.out" "{$2(" dataflow_Q_commoning last >"$tmp/$1.$2.ir"
    [ -s "$tmp/$1.$2.ir" ] || fail "$1: no IR dump of $2 after commoning"
    awk -v ld="$3" -v st="$4" '
        /^  BB / { b = $2 + 0; if ($0 ~ /succ=\{/) { s = $0; sub(/.*succ=\{/, "", s); sub(/\}.*/, "", s)
                   n = split(s, t, " "); for (i = 1; i <= n; i++) if (t[i] + 0 <= b && (head == "" || t[i] + 0 < head)) { head = t[i] + 0; latch = b } }
                   next }
        /^    \[/ && $2 ~ "^" ld "(/|$)" { lb[++nl] = b }
        /^    \[/ && $2 ~ "^" st "(/|$)" { sb[++ns] = b }
        END { for (i = 1; i <= nl; i++) if (lb[i] < head) lbefore++; else if (lb[i] <= latch) linside++
              for (i = 1; i <= ns; i++) if (sb[i] > latch) safter++; else if (sb[i] >= head) sinside++
              print lbefore + 0, linside + 0, sinside + 0, safter + 0, (head == "" ? 0 : 1) }' "$tmp/$1.$2.ir"
}
# sunk <tag> <method> <load> <store>: 0 when the element is loaded once before the loop, stored
# once after it and neither inside.
sunk() {
    local r
    r=$(ir "$@")
    echo "$1: $2: $3 before/inside, $4 inside/after, loop: $r"
    read -r lb li si sa loops <<<"$r"
    [ "$loops" -eq 1 ] || fail "$1: no loop in the IR of $2"
    [ "$lb" -eq 1 ] && [ "$li" -eq 0 ] && [ "$si" -eq 0 ] && [ "$sa" -eq 1 ]
}
# code <tag>: "loads-before loads-inside stores-inside stores-after" of elements (an address with
# a scaled index) in addAll's code around its loop (from the lowest target of a backward jump to
# that jump).
code() {
    code_listing "$tmp/$1.out" '{vj/ElementSinks}{addAll(' "$tmp/$1.s"
    awk -F'\t' '
        function hex(s,   v, i) { v = 0; s = tolower(s); sub(/^0x/, "", s)
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
        { addr[NR] = hex($1); ins[NR] = $2 }
        $2 ~ /^j[a-z]+ 0x[0-9a-f]+$/ { split($2, p, " "); t = hex(p[2]); if (t < hex($1) && (top == "" || t < top)) { top = t; bot = hex($1) } }
        END {
            if (top == "") { print "-1 0 0 0"; exit }
            for (i = 1; i <= NR; i++) {
                ld = ins[i] ~ /^mov e[a-z]+,DWORD PTR \[e[a-z]+\+e[a-z]+\*4\+0x[0-9a-f]+\]$/
                st = ins[i] ~ /^mov DWORD PTR \[e[a-z]+\+e[a-z]+\*4\+0x[0-9a-f]+\],e[a-z]+$/
                if (addr[i] < top) lbefore += ld; else if (addr[i] <= bot) { linside += ld; sinside += st } else safter += st
            }
            print lbefore + 0, linside + 0, sinside + 0, safter + 0
        }' "$tmp/$1.s"
}

run put "$base;NQCOMMONING_PUT{none}{none}"
for m in "addAll IALOAD IASTORE" "addLong LALOAD LASTORE" "scale DALOAD DASTORE"; do
    # shellcheck disable=SC2086
    sunk put $m || fail "put: the element of ${m%% *} is not loaded before its loop and stored after it"
done
for m in addAndRead addThenFail; do
    read -r _ _ si _ _ <<<"$(ir put $m IALOAD IASTORE)"
    [ "$si" -ge 1 ] || fail "put: $m's store of a[i] left the loop although what follows it may see the element"
done
read -r lb li si sa <<<"$(code put)"
echo "put: addAll's code: element loads $lb before the loop and $li inside, stores $si inside and $sa after"
{ [ "$lb" -ge 1 ] && [ "$li" -eq 0 ] && [ "$si" -eq 0 ] && [ "$sa" -ge 1 ]; } ||
    fail "put: addAll's code reads or writes the element inside its loop"

run noput "$base"
if sunk noput addAll IALOAD IASTORE; then
    fail "with the put side off the check of addAll passes too: it does not tell"
fi
read -r _ _ si _ <<<"$(code noput)"
[ "$si" -ge 1 ] || fail "noput: addAll's code stores no element inside its loop: the code check does not tell"
echo PASS

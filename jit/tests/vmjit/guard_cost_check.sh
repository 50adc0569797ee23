#!/usr/bin/env bash
# A class-hierarchy guard costs nothing on the fast path: vj.GuardCost runs under the default
# options; guarded's loop calls Shape.area bound behind a guard (the history's "Guarded" line),
# plain's the same code on a final class. The machine code of each loop (debug option codegen,
# read by objdump) holds exactly one thread-switch test (cmp [request], 0; je; call) and, in the
# loop (from that test to the backward jump), no padding instruction. A guarded trip costs at
# most 0.5 guest instructions more than a plain one, each from the difference of two runs, one
# making more calls than the other. The output is the host runtime's.
#
#   guard_cost_check.sh <vmrun> <classpath> <objdump> <host java command>
set -uo pipefail
. "$(dirname "$0")/dump_lib.sh" guardcost
. "$(dirname "$0")/insns_lib.sh"
vmrun=$1 cp=$2 objdump=$3 hostjava=$4
export VARDEN_MIXED_MODE_THRESHOLD=100
unset LUMORA_COMPILEOPT
base=200 more=400 trips=1000
# shellcheck disable=SC2086 # the runner's words
$hostjava -cp "$cp" vj.GuardCost $base $base >"$tmp/ref.out" 2>&1 || fail "host runtime run"
# Every run dumps the same code: the dumps cost each run the same.
export LUMORA_DEBUGOPT='codegen{vj/GuardCost}{*}'
n0=$(LUMORA_COMPILING="$tmp/history.txt" counted_run "$tmp/base.out" "$vmrun" -cp "$cp" vj.GuardCost $base $base) ||
    exit 1
program_output "$tmp/base.out" code | diff -u "$tmp/ref.out" - || fail "output differs from the host runtime's"
grep -q '^Guarded	{vj/GuardCost}{guarded} guard of {vj/GuardCost$Shape}{area}' "$tmp/history.txt" ||
    { cat "$tmp/history.txt"; fail "guarded's call is not bound behind a guard"; }

for m in guarded plain; do
    code_listing "$tmp/base.out" "{vj/GuardCost}{$m(" "$tmp/$m.listing"
    awk -F'\t' -v m="$m" '
        function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        { addr[NR] = hex($1); ins[NR] = $2; n = NR }
        END {
            for (i = 1; i + 2 <= n; i++)
                if (ins[i] ~ /^cmp DWORD PTR ds:0x[0-9a-f]+,0x0$/ && ins[i + 1] ~ /^je / && ins[i + 2] ~ /^call /) {
                    tests++; head = i
                }
            if (tests != 1) { print m ": " tests + 0 " thread-switch tests, wanted one (the loop head)"; exit 1 }
            # the loop: from the test to the last backward jump to it (or to the code before it)
            for (i = head; i <= n; i++)
                if (ins[i] ~ /^j[a-z]* +0x[0-9a-f]+$/) {
                    t = ins[i]; sub(/.* 0x/, "", t)
                    if (hex(t) <= addr[head]) end = i
                }
            if (!end) { print m ": no backward jump to the loop head"; exit 1 }
            for (i = head; i <= end; i++)
                if (ins[i] ~ /^(nop|xchg +ax,ax|lea +(esp|eax),\[(esp|eax)(\+0x0)?\])/) {
                    printf "%s: padding in the loop at %x: %s\n", m, addr[i], ins[i]; exit 1
                }
        }' "$tmp/$m.listing" || { cat "$tmp/$m.listing"; fail "the loop code of $m"; }
done

n1=$(counted_run "$tmp/g.out" "$vmrun" -cp "$cp" vj.GuardCost $more $base) || exit 1
n2=$(counted_run "$tmp/p.out" "$vmrun" -cp "$cp" vj.GuardCost $base $more) || exit 1
g=$(per_trip "$n0" "$n1" $(((more - base) * trips)))
p=$(per_trip "$n0" "$n2" $(((more - base) * trips)))
echo "per trip: guarded $g, plain $p guest instructions"
at_most "$g" "$(awk -v p="$p" 'BEGIN { print p + 0.5 }')" || fail "a guarded trip costs $g, a plain one $p (at most 0.5 more)"
echo PASS

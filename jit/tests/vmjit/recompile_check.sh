#!/usr/bin/env bash
# Withdrawn code is compiled again: vj.Recompile runs on the VM under the default options with
# pre-existence asked for; weigh is compiled with its parameter's weight bound, poll with read
# bound behind a class-hierarchy guard. When the overriding classes load, the compile history
# must show, in order, for each: Compiling, Withdrawn, Recompile and a second Compiling, and
# break_before must fire once per compilation of each. The output is the host runtime's. The
# phases after the loads must then run their loops compiled: at most 20 guest instructions per
# trip, from the difference of two runs that make more calls after the load than the other.
#
#   recompile_check.sh <vmrun> <classpath> <host java command>
set -uo pipefail
. "$(dirname "$0")/dump_lib.sh" recompile
. "$(dirname "$0")/insns_lib.sh"
vmrun=$1 cp=$2 hostjava=$3
export VARDEN_MIXED_MODE_THRESHOLD=100 LUMORA_MI2CONTROL=SW4A_PREEXISTENCE_ANALYSIS
unset LUMORA_COMPILEOPT
base=200 more=400 trips=1000
# shellcheck disable=SC2086 # the runner's words
$hostjava -cp "$cp" vj.Recompile $base $base >"$tmp/ref.out" 2>&1 || fail "host runtime run"

LUMORA_COMPILING="$tmp/history.txt" LUMORA_DEBUGOPT='break_before{vj/Recompile}{*}' \
    counted_run "$tmp/base.out" "$vmrun" -cp "$cp" vj.Recompile $base $base >"$tmp/base.n" || exit 1
grep -v '^---> break_' "$tmp/base.out" >"$tmp/base.prog"
diff -u "$tmp/ref.out" "$tmp/base.prog" || fail "output differs from the host runtime's"

for m in weigh poll; do
    # Compiling, Withdrawn (of the bound callee), Recompile and Compiling again, in this order.
    seq=$(awk -v m="{vj/Recompile}{$m}" '
        $1 == "Compiling" && index($0, m) { s = s "C" }
        $1 == "Withdrawn" && s != "" { w = 1 }
        $1 == "Recompile" && index($0, m) { s = s (w ? "R" : "r") }
        END { print s }' "$tmp/history.txt")
    [ "$seq" = CRC ] || { cat "$tmp/history.txt"; fail "$m: history sequence $seq, wanted Compiling, Withdrawn, Recompile, Compiling"; }
    breaks=$(grep -c "^---> break_before: {vj/Recompile}{$m" "$tmp/base.out")
    [ "$breaks" = 2 ] || fail "$m: break_before fired $breaks times, wanted once per compilation (2)"
done

n0=$(cat "$tmp/base.n")
n1=$(counted_run "$tmp/weigh.out" "$vmrun" -cp "$cp" vj.Recompile $more $base) || exit 1
n2=$(counted_run "$tmp/poll.out" "$vmrun" -cp "$cp" vj.Recompile $base $more) || exit 1
w=$(per_trip "$n0" "$n1" $(((more - base) * trips)))
p=$(per_trip "$n0" "$n2" $(((more - base) * trips)))
echo "after the load, per trip: weigh $w, poll $p guest instructions"
at_most "$w" 20 || fail "weigh runs $w instructions per trip after the load (at most 20)"
at_most "$p" 20 || fail "poll runs $p instructions per trip after the load (at most 20)"
echo PASS

#!/usr/bin/env bash
# Switches that every case uses alike keep their switch: vj.SwitchCost runs under the default
# options; its loops dispatch 32 and 8 evenly used cases of a table switch. A trip of the 32-case
# loop costs no more guest instructions than under NSWOPT (the switch left as it is); a trip of
# the 8-case loop at most EIGHT_LIMIT (21.8: its cost when a chain of all eight tests replaced the
# switch, before rejected cases went back to it). Each from the difference of two runs, one
# making more calls than the other. The output is the host runtime's.
#
#   switch_cost_check.sh <vmrun> <classpath> <host java command>
set -uo pipefail
. "$(dirname "$0")/dump_lib.sh" switchcost
. "$(dirname "$0")/insns_lib.sh"
vmrun=$1 cp=$2 hostjava=$3
export VARDEN_MIXED_MODE_THRESHOLD=100
EIGHT_LIMIT=${EIGHT_LIMIT:-21.8}
base=200 more=400 trips=1024
default_copt='NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD'
# shellcheck disable=SC2086 # the runner's words
$hostjava -cp "$cp" vj.SwitchCost $base $base >"$tmp/ref.out" 2>&1 || fail "host runtime run"

unset LUMORA_COMPILEOPT
n0=$(counted_run "$tmp/base.out" "$vmrun" -cp "$cp" vj.SwitchCost $base $base) || exit 1
diff -u "$tmp/ref.out" "$tmp/base.out" || fail "output differs from the host runtime's"
n1=$(counted_run "$tmp/s32.out" "$vmrun" -cp "$cp" vj.SwitchCost $more $base) || exit 1
n2=$(counted_run "$tmp/s8.out" "$vmrun" -cp "$cp" vj.SwitchCost $base $more) || exit 1
export LUMORA_COMPILEOPT="$default_copt;NSWOPT"
m0=$(counted_run "$tmp/nbase.out" "$vmrun" -cp "$cp" vj.SwitchCost $base $base) || exit 1
diff -u "$tmp/ref.out" "$tmp/nbase.out" || fail "output under NSWOPT differs from the host runtime's"
m1=$(counted_run "$tmp/n32.out" "$vmrun" -cp "$cp" vj.SwitchCost $more $base) || exit 1
d=$(((more - base) * trips))
s32=$(per_trip "$n0" "$n1" $d) s8=$(per_trip "$n0" "$n2" $d) w32=$(per_trip "$m0" "$m1" $d)
echo "per trip: 32 cases $s32 (under NSWOPT $w32), 8 cases $s8 guest instructions"
at_most "$s32" "$w32" || fail "the 32-case switch costs $s32 per trip, $w32 under NSWOPT"
at_most "$s8" "$EIGHT_LIMIT" || fail "the 8-case switch costs $s8 per trip (at most $EIGHT_LIMIT)"
echo PASS

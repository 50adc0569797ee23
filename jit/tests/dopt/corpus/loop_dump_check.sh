#!/usr/bin/env bash
# The IR dump of methods of the loopcounts program under the loop transformations: the loops
# whose test runs three times (two trips down from 2, and three trips of a loop tested after its
# body) are unrolled (no loop is left), and the sum of 3 over ten trips is computed before the
# loop (no add of 3 is left, the value 30 is moved); so is the sum of 3 over n - a trips of a
# loop entered only when n >= a.
#
#   loop_dump_check.sh "VM" CLASSPATH OPTIONS
set -u
vm=$1 cp=$2 opts=$3
dump() {
    LUMORA_COMPILEOPT=$opts LUMORA_DEBUGOPT="qopt{loopcounts/Main}{$1}" VARDEN_MIXED_MODE_THRESHOLD=2 \
        $vm -cp "$cp" loopcounts.Main 2>&1 | sed -n '/^---- IR/,/^r=/p'
}
two=$(dump twoTripsDown)
ten=$(dump tenTimesThree)
guarded=$(dump guardedSum)
threedo=$(dump threeTripsDo)
fail=0
grep -q 'n_loops=0' <<<"$two" || { echo "twoTripsDown still has a loop:"; echo "$two"; fail=1; }
grep -q 'ICMP' <<<"$two" && { echo "twoTripsDown still tests:"; echo "$two"; fail=1; }
grep -q 'n_loops=0' <<<"$threedo" || { echo "threeTripsDo still has a loop:"; echo "$threedo"; fail=1; }
grep -q 'ICMP' <<<"$threedo" && { echo "threeTripsDo still tests:"; echo "$threedo"; fail=1; }
grep -q 'n_loops=1' <<<"$ten" || { echo "tenTimesThree lost its loop:"; echo "$ten"; fail=1; }
grep -q 'IOP2/1 .*I#3 ' <<<"$ten" && { echo "tenTimesThree still adds 3:"; echo "$ten"; fail=1; }
grep -q 'I#30 ' <<<"$ten" || { echo "tenTimesThree does not move 30:"; echo "$ten"; fail=1; }
grep -q 'n_loops=1' <<<"$guarded" || { echo "guardedSum lost its loop:"; echo "$guarded"; fail=1; }
grep -q 'IOP2/1 .*I#3 ' <<<"$guarded" && { echo "guardedSum still adds 3:"; echo "$guarded"; fail=1; }
exit $fail

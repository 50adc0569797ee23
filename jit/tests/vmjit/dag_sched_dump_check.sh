#!/usr/bin/env bash
# List scheduling of the DAG optimizer in the IR dump of compiled methods:
#   dag_sched_dump_check.sh "[EMULATOR] VMRUN" CLASSES SEQUENCE_OPTIONS
# vj.DagSched runs with debug option phases(il) under SEQUENCE_OPTIONS (the DAG optimizer's
# sequence, NDOPT_SCHEDULE not given) and again with NDOPT_SCHEDULE added. In the dump right after
# the DAG step, chain's first int operation is a product of the chain y * 2 * 3 * 5 when blocks are
# scheduled (the longer path first), and x + 1, as written, when they are not; in above and sum
# every array-length load is followed straight by the compare or size check that reads it. Both
# runs print what the interpreter prints.
vm=$1 cp=$2 seq=$3
. "$(dirname "$0")/dump_lib.sh" dagsched
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.DagSched >"$tmp/int.out" 2>/dev/null </dev/null
[ -s "$tmp/int.out" ] || fail "the interpreted run printed nothing"
run() { # run <tag> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/DagSched}{*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.DagSched >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    program_output "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# dump <tag> <method>: the method's IR right after the DAG step
dump() { ir_dump "$tmp/$1.out" "{$2(" dag_optimization_driver all; }
first_op() { dump "$1" chain | awk '$2 ~ /^IOP2/ { print $2; exit }'; }
run on "$seq"
run off "$seq;NDOPT_SCHEDULE"
[ -n "$(dump on chain)" ] || fail "on: no dump of chain after the DAG step"
[ "$(first_op on)" = "IOP2/3" ] || fail "on: chain begins with $(first_op on), not a product"
[ "$(first_op off)" = "IOP2/1" ] || fail "off: chain begins with $(first_op off), not the sum"
for method in above sum; do
    d=$(dump on "$method")
    [ -n "$d" ] || fail "on: no dump of $method after the DAG step"
    # a length load whose first reader in its block is a compare or a size check sits right
    # before it
    bad=$(awk '
        function check(   i, j, d) {
            for (i = 1; i <= n; i++) {
                split(q[i], f, " ")
                if (f[2] !~ /^ARRAYLENGTH/) continue
                d = f[3]
                for (j = i + 1; j <= n; j++) {
                    split(q[j], g, "<-")
                    if (index(g[2] ", ", " " d ",") == 0 && index(g[2] ", ", " " d " ") == 0) continue
                    split(q[j], h, " ")
                    if (h[2] ~ /^(ICMP2|SIZECHECK)/) { pairs++; if (j != i + 1) print q[j] }
                    break
                }
            }
            n = 0
        }
        /^  BB / { check(); next }
        /^    \[/ { q[++n] = $0 }
        END { check(); if (pairs == 0) print "no length load read by a compare or a size check" }' <<<"$d")
    [ -z "$bad" ] || fail "on: $method: a length load not followed by its reader: $bad"
    echo "vj.DagSched $method: every length load right before its reader"
done
echo "vj.DagSched chain: $(first_op on) first when scheduled, $(first_op off) when not"

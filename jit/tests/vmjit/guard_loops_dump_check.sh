#!/usr/bin/env bash
# Interface guards of loops under the default options, in the IR dump after the DAG step:
#   guard_loops_dump_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA
# vj.GuardLoops runs once with LUMORA_COMPILEOPT unset and debug option phases(il), its methods
# compiled at their third call; it prints what the host's Java runtime prints (null receivers
# and receivers of subclasses loaded late among them). Each method calls through an interface
# that one loaded class implements; the call's guard compares the receiver's method table with
# that class's (MTADDRESSCHECK). The table below gives, per method, where the guards are on the
# common path: in front of the innermost loop (a receiver the same on every trip), or in it; and
# how many the loop's rare copy keeps (a hoisted guard leaves the loop's copy with the guard).
vm=$1 cp=$2 java=$3
. "$(dirname "$0")/dump_lib.sh" guardloops
timeout -k 5 300 "$java" -cp "$cp" vj.GuardLoops >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='phases(il){vj/GuardLoops}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.GuardLoops >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
program_output "$tmp/run.out" | cmp -s - "$tmp/ref.out" ||
    { diff <(program_output "$tmp/run.out") "$tmp/ref.out"; fail "output differs from the host's"; }
dump() { ir_dump "$tmp/run.out" "{$1(" dag_optimization_driver; }
# guards <method>: "<common guards outside innermost loops> <common guards in them> <rare guards>";
# an innermost loop is one of level 0 that no other loop names as the loop around it
guards() {
    dump "$1" | awk '
        /^  BB / { b = $2; ext = $4; sub(/^ext=/, "", ext); rare[b] = int((index("0123456789abcdef", tolower(substr(ext, 7, 1))) - 1) / 4) % 2; next }
        /^    \[/ { if ($2 ~ /^MTADDRESSCHECK/) chk[b]++; next }
        /^  LOOP / { id = $2; o = $0; sub(/.*outside=/, "", o); outer[o + 0] = 1; next }
        / LEVEL 0 / { match($0, /blocks=\{[^}]*\}/); level0[id] = substr($0, RSTART + 8, RLENGTH - 9) }
        END { for (l in level0) if (!(l in outer)) { cnt = split(level0[l], bl, " "); for (i = 1; i <= cnt; i++) inner[bl[i]] = 1 }
              for (b in chk) { if (rare[b]) r += chk[b]; else if (b in inner) l += chk[b]; else f += chk[b] }
              print f + 0, l + 0, r + 0 }'
}
bad=0
while read -r method front inloop rare what; do
    [ -n "$(dump "$method")" ] || fail "no dump of $method after the DAG step"
    got=$(guards "$method")
    if [ "$got" != "$front $inloop $rare" ]; then
        echo "$method ($what): expected $front in front of the loop, $inloop in it, $rare in its rare copy; got $got"
        bad=1
    fi
done <<'EOF_TABLE'
sum         1 0 1 the call on every trip, in line
sumEven     1 0 1 the call on every other trip
sumBig      1 0 1 a callee too large to put in line, called directly
sumTwo      2 0 2 two receivers, each tested in front
sumSame     1 0 2 two calls on one receiver: one test
nest        1 0 1 the inner loop of a nest: the test in the outer loop
sumElems    0 1 0 the receiver an array element read on every trip
sumSwap     0 1 0 the receiver one of two, chosen on every trip
sumReplaced 0 1 0 the receiver a local the loop assigns
EOF_TABLE
[ "$bad" = 0 ] || fail "interface guards are elsewhere than expected"

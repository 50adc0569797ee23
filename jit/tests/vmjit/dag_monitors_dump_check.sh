#!/usr/bin/env bash
# Monitor regions in loops that the DAG step versions, in the IR dumps of the default options:
#   dag_monitors_dump_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA
# vj.DagMonitors runs once with LUMORA_COMPILEOPT unset and debug option phases(il), its methods
# compiled at their third call, the host reporting four processors (so no region leaves a loop:
# what goes is what lies inside another region on the same object); it prints what the host's Java
# runtime prints, the runs past the end of an array included. Every method's loop is versioned (a
# rare copy after the DAG step), so each inlined synchronized callee has an enter and an exit in
# both copies. The table gives, per method, how many of its loops hold a monitor enter or exit
# before the monitor pass (after the chains) and after it, and how many enters are left.
vm=$1 cp=$2 java=$3
. "$(dirname "$0")/dump_lib.sh" dagmonitors
timeout -k 5 300 "$java" -cp "$cp" vj.DagMonitors >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT ORX_NUMPROCESSORS=4 LUMORA_DEBUGOPT='phases(il){vj/DagMonitors}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.DagMonitors >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
program_output "$tmp/run.out" | cmp -s - "$tmp/ref.out" ||
    { diff <(program_output "$tmp/run.out") "$tmp/ref.out"; fail "output differs from the host's"; }
# rare <method>: the rare blocks after the DAG step
rare() {
    ir_dump "$tmp/run.out" "{$1(" dag_optimization_driver | awk '
        /^  BB / { ext = $4; sub(/^ext=/, "", ext); n += int((index("0123456789abcdef", tolower(substr(ext, 7, 1))) - 1) / 4) % 2 }
        END { print n + 0 }'
}
# monitors <method> <pass>: "<loops holding a monitor enter or exit> <enters>" after the pass
monitors() {
    ir_dump "$tmp/run.out" "{$1(" "$2" | awk '
        /^  BB / { b = $2; next }
        /^    \[/ { if ($2 ~ /^SYNC(ENTER|EXIT)/) mon[b]++; if ($2 ~ /^SYNCENTER/) enters++; next }
        / LEVEL 0 / { match($0, /blocks=\{[^}]*\}/); cnt = split(substr($0, RSTART + 8, RLENGTH - 9), bl, " ")
                      k = 0; for (i = 1; i <= cnt; i++) k += mon[bl[i]]
                      loops += k > 0 }
        END { print loops + 0, enters + 0 }'
}
bad=0
while read -r method before after enters what; do
    [ -n "$(ir_dump "$tmp/run.out" "{$method(" dataflow_Q_syncopt)" ] || fail "no dump of $method after the monitor pass"
    [ "$(rare "$method")" -gt 0 ] || { echo "$method: the loop is not versioned (no rare copy)"; bad=1; }
    got="$(monitors "$method" dataflow_Q_UD_DU) -> $(monitors "$method" dataflow_Q_syncopt)"
    if [ "${got%% *}" != "$before" ] || [ "${got#* -> }" != "$after $enters" ]; then
        echo "$method ($what): expected $before loops with monitors before the pass, $after after it and $enters enters left; got $got"
        bad=1
    fi
done <<'EOF'
twice   2 0 1 the callee's regions inside the method's own
viaCall 2 0 1 the callee's regions inside those of an inlined synchronized method
other   2 2 3 another object's regions stay in both copies
EOF
[ "$bad" = 0 ] || fail "monitor regions of versioned loops other than expected"
echo "vj.DagMonitors: nested monitor regions gone from both copies of every versioned loop, output as the host's"

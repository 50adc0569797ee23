#!/usr/bin/env bash
# A handler's call whose argument copies once parted when leaving single assignment reordered the
# block (vj.ArgRuns calling vj/ArgRunShapes's handlerCall), in the IR dump and the compile history:
#   arg_runs_dump_check.sh "[EMULATOR] VMRUN" CLASSES
# Under the default options, in the dump right after the DAG step, every argument copy stands in
# a run of copies right in front of an invocation and every handler block begins with the caught
# object's link; the history shows the DAG passes applied to handlerCall, not passed over; the run
# prints what the interpreter prints.
vm=$1 cp=$2
. "$(dirname "$0")/dump_lib.sh" argruns
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.ArgRuns >"$tmp/int.out" 2>/dev/null </dev/null
[ -s "$tmp/int.out" ] || fail "the interpreted run printed nothing"
# shellcheck disable=SC2086
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='phases(il){vj/ArgRunShapes}{*}' LUMORA_COMPILING="$tmp/hist" \
    timeout -k 5 300 $vm -cp "$cp" vj.ArgRuns >"$tmp/run.out" 2>"$tmp/run.err" </dev/null ||
    fail "the compiled run failed: $(tail -n 3 "$tmp/run.err")"
program_output "$tmp/run.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"
d=$(ir_dump "$tmp/run.out" "{handlerCall(" dag_optimization_driver)
[ -n "$d" ] || fail "no dump of handlerCall after the DAG step"
bad=$(awk '
    function close_block() { if (last ~ /ARGCOPY/) print "a copy ends block " b; last = "" }
    /^  BB / { close_block(); b = $2; first[b] = ""; next }
    /^    \[/ { op = $2
              if (first[b] == "") first[b] = op
              if (last ~ /ARGCOPY/ && op !~ /ARGCOPY/ && op !~ /INVOKE/) print "block " b ": " last " before " op
              last = op; next }
    /^  EH / { for (i = 1; i <= NF; i++) if ($i ~ /^handler=/) { h = substr($i, 9); handlers[h] = 1 } }
    END { close_block()
          for (h in handlers) { n++; if (first[h] !~ /^OBJECTLINK/) print "handler block " h " begins with " first[h] }
          if (n == 0) print "no handler in the dump" }' <<<"$d")
[ -z "$bad" ] || fail "handlerCall after the DAG step: $bad"
grep -q "^DAG passes	{vj/ArgRunShapes}{handlerCall(" "$tmp/hist" || fail "no DAG passes line for handlerCall"
! grep -q "^DAG optimizer passed over.*{vj/ArgRunShapes}{handlerCall" "$tmp/hist" || fail "handlerCall was passed over"
echo "vj/ArgRunShapes handlerCall: argument runs whole and handler heads first after the DAG step, the DAG passes applied"

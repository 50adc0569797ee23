#!/usr/bin/env bash
# Escape analysis in the pipeline, seen in the IR dumps of vj.Escapes.cellOnce (a final class's
# synchronized methods inlined on an object that never leaves the method):
#   fsescape_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS [KEPT]
# Before the pass the method enters three monitors on the cell; after it no monitor quadruple is
# left, the allocation carries the frame mark (0x400 in its second tag word) and the inlined
# frames no longer say "synchronized". The program prints what the interpreter prints (the run
# a baseline entry kept in the folder KEPT, when given).
vm=$1 cp=$2 copt=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" fseadump
interpreted_output "$vm" "$cp" vj.Escapes "$tmp/int.out" "$kept"
# shellcheck disable=SC2086
LUMORA_COMPILING="$tmp/hist" LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT='phases(il){vj/Escapes}{cellOnce}' \
    timeout -k 5 300 $vm -cp "$cp" vj.Escapes >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
program_output "$tmp/run.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"
# dump <pass>: the dump after the first run of that pass.
dump() { ir_dump "$tmp/run.out" '{vj/Escapes}{cellOnce(I)I}' "$1"; }
dump dataflow_Q_nullcheck >"$tmp/before"
dump dataflow_Q_fsescape >"$tmp/after"
[ -s "$tmp/before" ] && [ -s "$tmp/after" ] || fail "no dump around the escape analysis"
[ "$(grep -c 'SYNCENTER' "$tmp/before")" -eq 3 ] || { cat "$tmp/before"; fail "three monitor enters expected before the pass"; }
[ "$(grep -c 'SYNCEXIT' "$tmp/before")" -eq 3 ] || fail "three monitor exits expected before the pass"
grep -q 'SYNC' "$tmp/after" && { cat "$tmp/after"; fail "a monitor quadruple is left"; }
[ "$(grep -c '] removed$' "$tmp/after")" -ge 6 ] || fail "the monitor quadruples are not removed"
grep -q 'synchronized$' "$tmp/after" && fail "an inlined frame still enters a monitor"
new=$(grep -m1 ' NEW/' "$tmp/after") || fail "the allocation is gone"
t2=$(sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' <<<"$new")
[ -n "$t2" ] && [ $((0x$t2 & 0x400)) -ne 0 ] || fail "the allocation is not marked for the frame: $new"
new0=$(grep -m1 ' NEW/' "$tmp/before")
t20=$(sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' <<<"$new0")
[ $((0x${t20:-0} & 0x400)) -eq 0 ] || fail "the frame mark was there before the pass"
echo "cellOnce: 3 monitor pairs removed, the cell marked for the frame"

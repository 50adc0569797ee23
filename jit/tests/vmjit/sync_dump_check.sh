#!/usr/bin/env bash
# Monitor regions taken out of loops, in the IR dump of one compiled method:
#   sync_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.QSyncLoops runs with debug option phases(il) for sum (a loop calling an inlined synchronized
# method once per iteration) under OPTIONS, the host reporting one processor through the host
# layer (ORX_NUMPROCESSORS): before the monitor pass the enter and the exit stand in the loop's
# header block; after it the enter stands in the loop's entry pad and the exit in the block on its
# exit edge, the header holding neither. With the host reporting four processors both stay in the
# header. Box.outer (synchronized, calling synchronized middle, which calls synchronized inner, all
# on one object, inlined) takes three monitors before the pass and one after it. grid and gridCall
# (two nested loops) are checked below. The program prints what the interpreter prints either way.
set -u
vm=$1 cp=$2 opts=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/syncdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.QSyncLoops >"$tmp/int.out" 2>/dev/null </dev/null
fi
[ -s "$tmp/int.out" ] || fail "the interpreted run printed nothing"
run() { # run <cpus> [method filter]
    # shellcheck disable=SC2086
    ORX_NUMPROCESSORS=$1 LUMORA_COMPILEOPT="SKIP(quiet){vj/*}{i_*};$opts" LUMORA_DEBUGOPT="phases(il)${2:-{vj/QSyncLoops\}{sum\}}" \
        timeout -k 5 300 $vm -cp "$cp" vj.QSyncLoops >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# where <cpus> <pass>: "<enter block> <exit block> <header> <entry pad> <bottom>" in the dump after
# the pass (the first loop's level 0; blocks of the monitor quadruples that are not removed)
where() {
    awk -v pass="$2" '
        /^---- IR / { on = ($0 ~ ("} after " pass "$")); next }
        !on { next }
        /^  BB / { b = $2; next }
        /SYNCENTER/ && e == "" { e = b }
        /SYNCEXIT/ && x == "" { x = b }
        /^    LEVEL 0 / && h == "" {
            for (i = 1; i <= NF; i++) {
                split($i, kv, "=")
                if (kv[1] == "bwd") h = kv[2]
                if (kv[1] == "pad") p = kv[2]
                if (kv[1] == "bot") t = kv[2]
            }
        }
        END { print e, x, h, p, t }' "$tmp/$1.out"
}
run 1
read -r e x h p t <<<"$(where 1 dataflow_Q_UD_DU)"
[ -n "${t:-}" ] || fail "one processor: no loop or no monitor before the pass"
[ "$e" = "$h" ] && [ "$x" = "$h" ] || fail "one processor: before the pass the monitor is not in the header $h (enter $e, exit $x)"
read -r e x h p t <<<"$(where 1 dataflow_Q_syncopt)"
[ -n "${t:-}" ] || fail "one processor: no dump after the monitor pass"
[ "$e" = "$p" ] || fail "one processor: the enter is in block $e, not in the entry pad $p"
[ "$x" -gt "$h" ] && [ "$x" -le "$t" ] && [ "$x" != "$h" ] || fail "one processor: the exit is in block $x, not after the header $h"
echo "vj.QSyncLoops sum, one processor: enter $h -> $p (entry pad), exit $h -> $x (exit edge)"
run 4
read -r e x h p t <<<"$(where 4 dataflow_Q_syncopt)"
[ -n "${t:-}" ] || fail "four processors: no dump after the monitor pass"
[ "$e" = "$h" ] && [ "$x" = "$h" ] || fail "four processors: the monitor left the header $h (enter $e, exit $x)"
echo "vj.QSyncLoops sum, four processors: enter and exit stay in $h"
mv "$tmp/4.out" "$tmp/sum4.out"
# grid (a synchronized call in the inner of two counted loops): on one processor the region leaves
# both loops, its enter at the end of the outer loop's entry pad and its exit in the outer loop's
# bottom block (the pad on its exit edge); gridCall (an interpreted call in the outer loop) leaves
# the inner loop only; on four processors grid's region stays inside the inner loop.
# levels <cpus> <method>: "<enter block> <exit block> <level 1 pad> <level 1 bottom> <level 0 pad>"
# after the monitor pass.
levels() {
    awk -v m="{$2(" '
        /^---- IR / { on = index($0, m) > 0 && $0 ~ /} after dataflow_Q_syncopt$/; next }
        !on { next }
        /^  BB / { b = $2; next }
        /SYNCENTER/ && e == "" { e = b }
        /SYNCEXIT/ && x == "" { x = b }
        /^    LEVEL [01] / {
            for (i = 1; i <= NF; i++) {
                split($i, kv, "=")
                if ($2 == 1 && kv[1] == "pad") p1 = kv[2]
                if ($2 == 1 && kv[1] == "bot") t1 = kv[2]
                if ($2 == 0 && kv[1] == "pad") p0 = kv[2]
            }
        }
        END { print e, x, p1, t1, p0 }' "$tmp/$1.out"
}
run 1 '{vj/QSyncLoops}{grid*}'
read -r e x p1 t1 p0 <<<"$(levels 1 grid)"
[ -n "${p0:-}" ] || fail "grid, one processor: no two-level loop with a monitor after the pass"
[ "$e" = "$p1" ] && [ "$x" = "$t1" ] || fail "grid, one processor: enter in $e and exit in $x, not in the outer loop's pad $p1 and bottom $t1 (inner pad $p0)"
echo "vj.QSyncLoops grid, one processor: enter in the outer loop's entry pad $p1, exit in its bottom $t1"
read -r e x p1 t1 p0 <<<"$(levels 1 gridCall)"
[ -n "${p0:-}" ] || fail "gridCall, one processor: no two-level loop with a monitor after the pass"
[ "$e" = "$p0" ] && [ "$e" != "$p1" ] || fail "gridCall, one processor: enter in $e, not in the inner loop's pad $p0 (outer pad $p1)"
echo "vj.QSyncLoops gridCall, one processor: enter in the inner loop's entry pad $p0 only"
run 4 '{vj/QSyncLoops}{grid}'
read -r e x p1 t1 p0 <<<"$(levels 4 grid)"
[ -n "${p0:-}" ] || fail "grid, four processors: no two-level loop with a monitor after the pass"
[ "$e" != "$p0" ] && [ "$e" != "$p1" ] || fail "grid, four processors: the enter left the inner loop (block $e)"
echo "vj.QSyncLoops grid, four processors: the enter stays in block $e inside the inner loop"
run 4 '{vj/QSyncLoops$Box}{outer}'
enters() { awk -v pass="$1" '/^---- IR /{on=($0 ~ ("} after " pass "$")); next} on && /SYNCENTER/ {n++} END {print n + 0}' "$tmp/4.out"; }
[ "$(enters dataflow_Q_UD_DU)" = 3 ] || fail "Box.outer: $(enters dataflow_Q_UD_DU) monitor enters before the pass, not 3"
[ "$(enters dataflow_Q_syncopt)" = 1 ] || fail "Box.outer: $(enters dataflow_Q_syncopt) monitor enters after the pass, not 1"
echo "vj.QSyncLoops Box.outer: 3 monitor enters before the pass, 1 after"

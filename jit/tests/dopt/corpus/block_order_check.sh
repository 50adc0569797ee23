#!/usr/bin/env bash
# The blocks of rewritten methods in the DAG optimizer's order, seen in the IR dump after
# dag_optimization_driver:
#   block_order_check.sh JAVA "[EMULATOR] VMRUN" CLASSES OPTIONS
# switches.Main.fall (a switch whose cases fall into each other, no loop) arrives with jumps to
# blocks numbered below their source; sortalgos.Main.merge has three loops. After the optimizer
# every jump goes to a higher-numbered block unless it is the back edge of a loop holding its
# source to that loop's top, every loop's blocks run without a gap from its top, and the
# depth-first list is the block order. Both programs print what the host's Java runtime prints.
set -u
java=$1 vm=$2 cp=$3 options=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dagorder.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# dump <program> <method>: the IR dump of the method after <stage> into $tmp/<stage>
dump() { # dump <program> <method> <stage>
    awk -v m="{$1/Main}{$2(" -v s="$3" '
        /^---- IR / { p = (index($0, m) > 0 && $NF == s); next }
        p && /^  / { print }' "$tmp/$1.out"
}
# order_violations: lines "b>s" for jumps to a block not above b that are not back edges of a
# loop holding b to its top, and "loop" for a loop whose blocks are not top, top+1, ...
order_violations() {
    awk '
        /^  BB / {
            b = $2 + 0
            if (match($0, /succ=\{[0-9 ]*\}/)) {
                n = split(substr($0, RSTART + 6, RLENGTH - 7), s, " ")
                for (i = 1; i <= n; i++) edges[++ne] = b " " s[i]
            }
        }
        /^  dfs=/ { dfs = $0 }
        /^    LEVEL / {
            top = ""; for (i = 1; i <= NF; i++) if ($i ~ /^top=/) top = substr($i, 5) + 0
            match($0, /blocks=\{[0-9 ]*\}/)
            n = split(substr($0, RSTART + 8, RLENGTH - 9), bl, " ")
            for (i = 1; i <= n; i++) { inloop[top " " bl[i]] = 1; if (bl[i] + 0 != top + i - 1) print "loop " top }
        }
        END {
            for (e = 1; e <= ne; e++) {
                split(edges[e], x, " ")
                if (x[2] + 0 <= x[1] + 0 && !((x[2] " " x[1]) in inloop)) print x[1] ">" x[2]
            }
            n = split(dfs, d, /[{} ]+/); k = 0
            for (i = 1; i <= n; i++) if (d[i] ~ /^[0-9]+$/) { if (d[i] + 0 != k) { print "dfs"; break } k++ }
        }'
}
for p in switches:fall sortalgos:merge; do
    prog=${p%%:*} meth=${p#*:}
    timeout -k 5 300 "$java" -cp "$cp" "$prog.Main" >"$tmp/$prog.ref" 2>/dev/null </dev/null
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILING="$tmp/$prog.hist" LUMORA_COMPILEOPT="$options" \
        LUMORA_DEBUGOPT="phases(il){$prog/Main}{$meth}" \
        timeout -k 5 300 $vm -cp "$cp" "$prog.Main" >"$tmp/$prog.out" 2>"$tmp/$prog.err" </dev/null ||
        fail "$prog: the run failed"
    # the program's output without the dumps, which may begin in the middle of a printed line
    awk '{ i = index($0, "---- IR "); if (i) { pre = pre substr($0, 1, i - 1); next }
           if (/^  /) next; print pre $0; pre = "" }
         END { if (pre != "") printf "%s", pre }' "$tmp/$prog.out" | cmp -s - "$tmp/$prog.ref" ||
        fail "$prog: output differs from the host's"
    grep -q "^0x[0-9a-f]*  	{$prog/Main}{$meth}\$" "$tmp/$prog.hist" || fail "$prog: $meth was not compiled"
    dump "$prog" "$meth" dag_optimization_driver >"$tmp/after"
    [ -s "$tmp/after" ] || fail "$prog: no dump of $meth after dag_optimization_driver"
    bad=$(order_violations <"$tmp/after")
    [ -z "$bad" ] || { cat "$tmp/after"; fail "$prog.$meth: blocks out of the optimizer's order: $bad"; }
    echo "$prog.$meth: $(grep -c '^  BB ' "$tmp/after") blocks in the optimizer's order"
done
# the switch arrived out of that order (else the check above proves nothing)
dump switches fall dataflow_Q_bwd_copypropa >"$tmp/before"
[ -n "$(order_violations <"$tmp/before")" ] || fail "switches.fall arrived in the optimizer's order already"

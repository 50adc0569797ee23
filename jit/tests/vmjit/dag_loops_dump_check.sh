#!/usr/bin/env bash
# Bound checks of ordinary counted loops under the default options, in the IR dump after the DAG
# step:
#   dag_loops_dump_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA
# vj.DagLoops runs once with LUMORA_COMPILEOPT unset and debug option phases(il), its methods
# compiled at their third call; it prints what the host's Java runtime prints, the runs past the
# end of an array included (the exception after exactly the stores that fit). Every for loop
# reaches the DAG turned upside down (the entry test in front, the exit test on i + 1 at the
# bottom). The table below gives, per method, what check elimination leaves:
#   none       no size check in the method and no rare block;
#   versioned  a common loop without size checks and a rare copy that keeps them;
#   kept       the loop keeps its size check, no rare copy;
#   outer      no rare copy, size checks only outside the innermost loops;
# and how many loops on the common path still hold a size check (an outer loop is not one the
# pass works on).
vm=$1 cp=$2 java=$3
. "$(dirname "$0")/dump_lib.sh" dagloops
timeout -k 5 300 "$java" -cp "$cp" vj.DagLoops >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='phases(il){vj/DagLoops}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.DagLoops >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
program_output "$tmp/run.out" | cmp -s - "$tmp/ref.out" ||
    { diff <(program_output "$tmp/run.out") "$tmp/ref.out"; fail "output differs from the host's"; }
dump() { ir_dump "$tmp/run.out" "{$1(" dag_optimization_driver all; }
# loops <method>: one line per innermost loop, "<rare blocks> <size checks>", then
# "total <size checks> <rare blocks>" for the whole method
loops() {
    dump "$1" | awk '
        /^  BB / { b = $2; ext = $4; sub(/^ext=/, "", ext); rare[b] = int((index("0123456789abcdef", tolower(substr(ext, 7, 1))) - 1) / 4) % 2
                   nrare += rare[b]; next }
        /^    \[/ { if ($2 ~ /^SIZECHECK/) { sc[b]++; tsc++ } next }
        / LEVEL 0 / { match($0, /blocks=\{[^}]*\}/); list = substr($0, RSTART + 8, RLENGTH - 9)
                      r = k = 0; cnt = split(list, bl, " ")
                      for (i = 1; i <= cnt; i++) { r += rare[bl[i]]; k += sc[bl[i]] }
                      print r, k }
        END { print "total", tsc + 0, nrare + 0 }'
}
# classify <method>: "<none|versioned|kept|other> <common loops holding a size check>"
classify() {
    loops "$1" | awk '
        $1 == "total" { tsc = $2; nrare = $3; next }
        $1 == 0 && $2 == 0 { free++ }
        $1 == 0 && $2 > 0 { held++ }
        $1 > 0 && $2 > 0 { rarechk++ }
        END { c = "other"
              if (tsc == 0 && nrare == 0) c = "none"
              else if (free > 0 && rarechk > 0) c = "versioned"
              else if (nrare == 0 && held > 0) c = "kept"
              else if (nrare == 0 && held == 0 && tsc > 0) c = "outer"
              print c, held + 0 }'
}
bad=0
while read -r method want held what; do
    [ -n "$(dump "$method")" ] || fail "no dump of $method after the DAG step"
    got=$(classify "$method")
    if [ "$got" != "$want $held" ]; then
        echo "$method ($what): expected $want with $held common loops holding a check, got $got"
        loops "$method"
        bad=1
    fi
done <<'EOF'
sumInt     none      0 int array to a.length
sumDouble  none      0 double array to a.length
sumDown    none      0 from a.length - 1 down to 0
ahead      none      0 a[i + 2] and a[i] to a.length - 2
sumTo      versioned 0 to a parameter
sumOther   versioned 0 n > i
squares    versioned 0 a[i] * a[i], the load reused
store      versioned 0 stores from lo to n
doStore    versioned 0 a do-loop from lo (its start kept below the bound and the top of the range)
nested     versioned 1 the inner loop of a nest (the outer loop's m[r] stays)
shared     versioned 0 two do-loops sharing a header
filter3    versioned 0 a 3-trip inner loop, unrolled
filter4    kept      1 a 4-trip inner loop: its guard would cost more than its two checks
filter8    versioned 0 an 8-trip inner loop: its checks cost more than its guard
twoLatches kept      1 i++ on both arms of the body: the merge of the two values is opaque
pairs      outer     0 the inner loop from i + 1 (a[i] stays in the outer loop)
EOF
[ "$bad" = 0 ] || fail "check elimination left other checks than expected"
# The inner loop of pairs starts at i + 1, which cannot wrap as i < a.length: its entry test
# i + 1 < a.length reads that sum exactly and the outer counter's i >= 0 gives i + 1 >= 0, so no
# guard stands in front of it. Guards are the blocks marked 0x40000.
guards=$(dump pairs | awk '/^  BB / { ext = $4; sub(/^ext=/, "", ext); v = index("0123456789abcdef", tolower(substr(ext, 4, 1))) - 1
                                       if (int(v / 4) % 2) n++ }
                           END { print n + 0 }')
[ "$guards" = 0 ] || fail "pairs: $guards guards in front of the inner loop, expected none"
echo "vj.DagLoops: every loop shape as expected under the default options, output as the host's"

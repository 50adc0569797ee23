#!/usr/bin/env bash
# Bound checks of array loops removed by the DAG optimizer, in the IR dump after the DAG step:
#   dag_checks_dump_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA OPTIONS
# vj.DagChecks runs with debug option phases(il) under OPTIONS (every DAG transformation on) and
# again with NDOPT_VERSION added (check elimination off); both runs print what the host's Java
# runtime prints, stores done before an ArrayIndexOutOfBoundsException included; so does a third
# run under the default option string given explicitly (every pass on, the quadruple optimizer's
# bound checks too).
#  - sum, for (i = 0; i < a.length; i++) s += a[i]: with the pass off its loop holds a size check;
#    with it on the method holds none, is not versioned (no rare block), and the loop's only null
#    check is the first use of the array, in the loop's header.
#  - fill, for (i = lo; i < n; i++) a[i] = i: with the pass off one loop with its size check and
#    null check; with it on the method has two loops, the one on the common path without size or
#    null check, the rare copy with both, and the tests in front of the loops (lo against 0, a
#    against null, the length against n) lead to the rare copy.
#  - rows, the same store loop inside a loop over the rows of a matrix: the inner loop versioned
#    inside the outer one (a row shorter than n taking the rare copy).
#  - triangle, for (i = 0; i < 5; i++) for (j = i + 1; j < 5; j++) over two arrays: under the
#    default string the guard of the inner loop tests the lengths against 5 and nothing about i.
# vj.DagTransfer runs under the default option string without NMMI2JIT, the interpreter leaving
# main for its compiled code after 100 backward jumps (a transfer into its loop nest), and prints
# what the host's runtime prints. The transfer enters a rare copy of the nest, which leads back
# into the nest on the common path: from the transfer's block an inner loop of the common path
# (no rare block) is reached whose array accesses have no size check.
vm=$1 cp=$2 java=$3 opts=$4
. "$(dirname "$0")/dump_lib.sh" dagchecks
timeout -k 5 300 "$java" -cp "$cp" vj.DagChecks >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/DagChecks}{*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.DagChecks >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    program_output "$tmp/$1.out" | cmp -s - "$tmp/ref.out" ||
        { diff <(program_output "$tmp/$1.out") "$tmp/ref.out"; fail "$1: output differs from the host's"; }
}
# dump <tag> <method>: the method's IR right after the DAG step
dump() { ir_dump "$tmp/$1.out" "{$2(" dag_optimization_driver all; }
# loops <tag> <method>: one line per loop, "<rare blocks> <size checks> <null checks>", then
# "total <size checks> <null checks> <rare blocks>" for the whole method
loops() {
    dump "$1" "$2" | awk '
        /^  BB / { b = $2; ext = $4; sub(/^ext=/, "", ext); rare[b] = int((index("0123456789abcdef", tolower(substr(ext, 7, 1))) - 1) / 4) % 2
                   nrare += rare[b]; next }
        /^    \[/ { if ($2 ~ /^SIZECHECK/) { sc[b]++; tsc++ } if ($2 ~ /^NULLCHECK/) { nc[b]++; tnc++ } next }
        / LEVEL 0 / { match($0, /blocks=\{[^}]*\}/); list = substr($0, RSTART + 8, RLENGTH - 9)
                      r = k = n = 0; cnt = split(list, bl, " ")
                      for (i = 1; i <= cnt; i++) { r += rare[bl[i]]; k += sc[bl[i]]; n += nc[bl[i]] }
                      print r, k, n }
        END { print "total", tsc + 0, tnc + 0, nrare + 0 }'
}
# outside <tag> <method>: the quadruples of the blocks that belong to no loop
outside() {
    dump "$1" "$2" >"$tmp/d"
    awk 'NR == FNR { if (/ LEVEL 0 /) { match($0, /blocks=\{[^}]*\}/); cnt = split(substr($0, RSTART + 8, RLENGTH - 9), bl, " ")
                                        for (i = 1; i <= cnt; i++) inloop[bl[i]] = 1 }
                     next }
         /^  BB / { b = $2; next }
         /^    \[/ && !(b in inloop) { print }' "$tmp/d" "$tmp/d"
}
run off "$opts;NDOPT_VERSION"
run on "$opts"
run default 'NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD'
for tag in off on; do
    for m in sum fill rows; do
        [ -n "$(dump $tag $m)" ] || fail "$tag: no dump of $m after the DAG step"
    done
done
# with the pass off: each method one loop on the common path, holding its size check
[ "$(loops off sum | head -n -1)" = "0 1 1" ] || { loops off sum; fail "off: sum is not one loop with its checks"; }
[ "$(loops off fill | head -n -1)" = "0 1 1" ] || { loops off fill; fail "off: fill is not one loop with its checks"; }
# sum: no size check left, not versioned, the header's null check (the first use of the array) kept
[ "$(loops on sum)" = "$(printf '0 0 1\ntotal 0 1 0')" ] ||
    { loops on sum; dump on sum; fail "on: sum keeps a size check or was versioned"; }
# fill, and the inner loop of rows: the common loop without checks, the rare copy with them
l=$(loops on fill)
grep -qx '0 0 0' <<<"$l" || { echo "$l"; dump on fill; fail "on: fill has no loop free of checks"; }
grep -Eqx '[1-9][0-9]* 1 1' <<<"$l" || { echo "$l"; dump on fill; fail "on: fill has no rare copy with the checks"; }
[ "$(wc -l <<<"$l")" = 3 ] || { echo "$l"; fail "on: fill does not have two loops"; }
l=$(loops on rows)
grep -qx '0 0 0' <<<"$l" || { echo "$l"; dump on rows; fail "on: rows has no inner loop free of checks"; }
grep -Eqx '[1-9][0-9]* 1 1' <<<"$l" || { echo "$l"; dump on rows; fail "on: rows has no rare inner copy with the checks"; }
[ "$(loops off rows | grep -c '^0 0 0$')" = 0 ] || fail "off: rows has a loop without checks"
# the guard: in front of the loops, lo tested against 0, a against null, the length against n
o=$(outside on fill)
grep -qE '\] ICMP2/[0-9]+ - <- I[0-9]+, I#0 ' <<<"$o" || { echo "$o"; fail "on: fill does not test lo in front of its loops"; }
grep -qE '\] ACMP2/[0-9]+ - <- A[0-9]+, A#0 ' <<<"$o" || { echo "$o"; fail "on: fill does not test a in front of its loops"; }
grep -qE '\] ARRAYLENGTH ' <<<"$o" || { echo "$o"; fail "on: fill does not test the length in front of its loops"; }
[ -z "$(outside off fill | grep -E 'ACMP2|ARRAYLENGTH')" ] || fail "off: fill tests a or its length outside its loop"
# triangle, under the default option string (every pass on): its inner loop starts past the outer
# index and runs to 5, the outer loop's bound. In front of the inner loops (the outermost loop's own blocks) each length is tested against 5
# alone: the outer index's test (length > i) follows from it where i + 1 < 5 enters the inner
# loop, and the range test of i (against 2^29) that it would bring goes with it; no test compares
# two locals, none loads 0x40000000.
l=$(dump default triangle | awk '/ LOOP [0-9]+ .*outside=-1/ { getline; match($0, /blocks=\{[^}]*\}/)
                                                          print substr($0, RSTART + 8, RLENGTH - 9) }')
[ -n "$l" ] || { dump default triangle; fail "default: triangle has no outermost loop"; }
o=$(dump default triangle | awk -v list=" $l " '/^  BB / { in_outer = index(list, " " $2 " ") > 0; next }
                                            /^    \[/ && in_outer { print }')
grep -qE '\] ICMP2/[0-9]+ - <- I[0-9]+, I#5 ' <<<"$o" && grep -q '\] ARRAYLENGTH ' <<<"$o" ||
    { echo "$o"; fail "default: triangle tests no length against 5 in front of its inner loop"; }
! grep -qE '\] ICMP2/[0-9]+ - <- I[0-9]+, I[0-9]+ |imm=40000000' <<<"$o" ||
    { echo "$o"; fail "default: triangle tests a length against the outer index, or its range, in front of its inner loop"; }
echo "vj.DagChecks: sum without size checks, fill versioned (common loop without checks, rare copy with them),"
echo "  triangle's inner loop guarded by its lengths against its bound alone"
# the transfer into main's loop nest
timeout -k 5 300 "$java" -cp "$cp" vj.DagTransfer >"$tmp/xref.out" 2>/dev/null </dev/null
[ -s "$tmp/xref.out" ] || fail "DagTransfer: the host's Java runtime printed nothing"
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT='NDOPT_SCHEDULE;NCOLORQUAD' VARDEN_TRANSFER_THRESHOLD=100 LUMORA_COMPILING=stderr \
    LUMORA_DEBUGOPT='phases(il){vj/DagTransfer}{main}' timeout -k 5 300 $vm -cp "$cp" vj.DagTransfer \
    >"$tmp/x.out" 2>"$tmp/x.err" </dev/null || fail "DagTransfer: the run failed"
program_output "$tmp/x.out" | cmp -s - "$tmp/xref.out" || fail "DagTransfer: output differs from the host's"
grep -q '^Compiling.{vj/DagTransfer}{main} X' "$tmp/x.err" || fail "DagTransfer: main was not entered by a transfer"
# the blocks with an array access and no size check on the common path that lie on a cycle
# reached from the transfer's block, after "<transfer block> <its ext word>"
reached=$(ir_dump "$tmp/x.out" "{vj/DagTransfer}{main(" dag_optimization_driver | awk '
    function bit(w, b) { return int(w / b) % 2 }
    function hex(h,   v, i) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", tolower(substr(h, i, 1))) - 1; return v }
    /^  BB / { b = $2; ext = $4; sub(/^ext=/, "", ext); ext = hex(ext); rare[b] = bit(ext, 64)
               if (bit(ext, 4) && !bit(ext, 8192)) tp = b
               s = $0; if (match(s, /succ=\{[^}]*\}/)) succ[b] = substr(s, RSTART + 6, RLENGTH - 7); next }
    /^    \[/ { if ($2 ~ /^SIZECHECK/) check[b] = 1; if ($2 ~ /^[ILFDABCS]A(LOAD|STORE)/) access[b] = 1; next }
    function walk(from, seen,   n, q, k, i, c, x) {
        n = split(from, q, " "); for (k = 1; k <= n; k++) seen[q[k]] = 1
        for (i = 1; i <= n; i++) { c = split(succ[q[i]], x, " "); for (k = 1; k <= c; k++) if (!(x[k] in seen)) { seen[x[k]] = 1; q[++n] = x[k] } }
    }
    END { if (tp == "") { print "none"; exit }
          printf "%s %d", tp, rare[tp]; walk(tp, r)
          for (b in r) if (access[b] && !check[b] && !rare[b]) { delete again; walk(succ[b], again); if (b in again) printf " %s", b }
          print "" }')
read -r tp tp_rare loops <<<"$reached"
[ "$tp" != none ] || fail "DagTransfer: no transfer block in main's dump"
[ "$tp_rare" = 1 ] || fail "DagTransfer: the transfer's block $tp is not in a rare copy"
[ -n "$loops" ] || { ir_dump "$tmp/x.out" "{vj/DagTransfer}{main(" dag_optimization_driver
    fail "DagTransfer: no loop without size checks on the common path is reached from the transfer's block $tp"; }
echo "vj.DagTransfer: the transfer's block $tp (rare) leads into the loops of blocks $loops, without size checks"

#!/usr/bin/env bash
# The loop construction in the IR dump of `while (i < n)` (lp.Loops.whileLess), shapes worked out
# by hand from the source: javac tests `i >= n` at the top (compare-and-branch on two ints,
# condition "greater or equal", 7) and jumps back from the bottom. After the bytecode optimizer
# the test runs once as a guard in front of an entry pad; the body follows and jumps to a copy of
# the test at the bottom, which branches back to the body on the inverted condition ("less", 4)
# and falls into an exit pad that leads where the guard leaves; the loop carries bit 0x800.
#   while_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS
set -u
vm=$1 cp=$2 opts=${3//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/whiledump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT="$opts" LUMORA_DEBUGOPT='bopt{lp/Loops}{whileLess}' timeout -k 5 300 $vm -cp "$cp" lp.Loops \
    >"$tmp/jit.out" 2>"$tmp/jit.err" </dev/null || fail "lp.Loops failed"
# shellcheck disable=SC2086
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" lp.Loops >"$tmp/int.out" 2>/dev/null </dev/null
grep -v -e '^---- IR ' -e '^  ' "$tmp/jit.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"
sed -n '/^---- IR {lp\/Loops}{whileLess(I)I} after the bytecode optimizer/,/^---- IR /p' "$tmp/jit.out" |
    sed '1!{/^---- IR /d}' >"$tmp/dump.txt"
[ -s "$tmp/dump.txt" ] || fail "no dump of whileLess"
awk '
    function fail(m) { print "FAIL: whileLess: " m; bad = 1; exit 1 }
    function last(b) { return code[b, n[b] - 1] }
    function field(line, name,   r) {
        if (!match(line, name "=[^ ]*")) return ""
        return substr(line, RSTART + length(name) + 1, RLENGTH - length(name) - 1)
    }
    function hex(s,   v, i) {
        v = 0
        for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
        return v
    }
    function has(v, bit) { return int(v / bit) % 2 }
    function nop(b) { return n[b] == 1 && field(code[b, 0], "opc") == "0" && field(code[b, 0], "attr") == "00050000" }
    /^  BB / {
        b = $2; n[b] = 0; attr[b] = hex(field($0, "attr"))
        match($0, /succ=\{[0-9 ]*\}/); succ[b] = substr($0, RSTART + 6, RLENGTH - 7)
        next
    }
    /^    \[/ { code[b, n[b]++] = $0; next }
    /^  LOOP / { loops++; lattr = hex(field($0, "attr")); next }
    /^    LEVEL / { top = field($0, "top"); ent = field($0, "ent"); bot = field($0, "bot"); bwd = field($0, "bwd"); pad = field($0, "pad") }
    END {
        if (bad) exit 1
        if (loops != 1) fail("one loop expected, " loops + 0 " found")
        if (!has(lattr, 2048)) fail("loop bit 0x800 missing")
        if (pad != top || ent != top) fail("the entry pad is not the top and entry")
        if (!nop(pad) || !has(attr[pad], 4) || succ[pad] != bwd) fail("entry pad " pad " is not one no-operation leading to the body " bwd)
        if (!nop(bot)) fail("the bottom " bot " is not an exit pad")
        exit_to = succ[bot]
        # the copy at the bottom: the inverted test, back to the body, falling into the exit pad
        copy = ""
        for (c in n) if (succ[c] == bot " " bwd) copy = c
        if (copy == "") fail("no block falls into the exit pad and jumps to the body")
        q = last(copy)
        if (field(q, "opc") != "9" || field(q, "idx") != "4" || field(q, "ext") != sprintf("%x", bwd))
            fail("the bottom test is not a branch on i < n to the body: " q)
        # the guard: the original test in front of the pad, leaving where the exit pad leads
        guard = ""
        for (g in n) if (succ[g] == pad " " exit_to) guard = g
        if (guard == "") fail("no guard in front of the entry pad")
        q = last(guard)
        if (field(q, "opc") != "9" || field(q, "idx") != "7") fail("the guard is not the test i >= n: " q)
        if (has(attr[guard], 1)) fail("the guard is still in the loop")
        if (n[copy] != n[guard]) fail("the bottom test is no copy of the guard")
        for (k = 0; k < n[copy]; k++)
            if (field(code[copy, k], "pc") != field(code[guard, k], "pc") || field(code[copy, k], "opc") != field(code[guard, k], "opc"))
                fail("the bottom test is no copy of the guard")
        # the body jumps to the copy
        q = last(bwd)
        if (field(q, "opc") != "109" || field(q, "ext") != sprintf("%x", copy)) fail("the body does not jump to the bottom test")
        print "whileLess: guard " guard ", entry pad " pad ", body " bwd ", bottom test " copy ", exit pad " bot " to " exit_to
    }' "$tmp/dump.txt" || exit 1
exit 0

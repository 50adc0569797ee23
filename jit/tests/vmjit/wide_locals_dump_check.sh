#!/bin/bash
# Inlining next to the top of the 16-bit local offsets, in the IR dump after the bytecode
# optimizer of vj.WideLocals's loop methods under the default options: a callee goes in while the
# caller's locals and the callee's stay within 32 767 (run32700_60, 32 700 + 60, and run32760_2,
# 32 760 + 2), and stays a call past that (run32767_2: one local more than the room; a caller or
# a callee of 32 768 and more). The frames are named by the dump, the calls' positions worked out
# from the class file (the two invokestatic at pc 39 and 49 of every loop method).
#   wide_locals_dump_check.sh "<vm command>" <classpath>
. "$(dirname "$0")/dump_lib.sh" widelocalsdump
vm=$1 cp=$2
unset LUMORA_COMPILEOPT
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_DEBUGOPT="bopt{vj/WideLocals}{run*}" timeout -k 5 300 $vm -cp "$cp" vj.WideLocals \
    >"$tmp/dump.out" 2>"$tmp/dump.err" </dev/null || fail "vj.WideLocals failed: $(tail -3 "$tmp/dump.err")"

# The dump of one method (its header follows the program's words on their line), up to its end.
method_dump() { # method_dump <method>
    awk -v m="---- IR {vj/WideLocals}{$1(I)J} after the bytecode optimizer" '
        index($0, "---- IR ") { on = index($0, m) > 0; next }
        on && /^  / { print; next }
        { on = 0 }' "$tmp/dump.out"
}

for m in run32700_60 run32760_2; do
    method_dump $m >"$tmp/$m"
    [ -s "$tmp/$m" ] || fail "no dump of $m"
    callee=callee${m#run}
    printf '  frame 1 {vj/WideLocals}{%s(I)I} in frame 0 at pc 39\n  frame 2 {vj/WideLocals}{%s(I)I} in frame 0 at pc 49\n' \
        "$callee" "$callee" >"$tmp/$m.want"
    grep '^  frame ' "$tmp/$m" | diff -u "$tmp/$m.want" - || fail "$m: the callee's frames are not the ones above"
    n=$(sed -n 's/.* nlocals=\([0-9]*\).*/\1/p' "$tmp/$m")
    [ -n "$n" ] && [ "$n" -le 32767 ] || fail "$m: $n locals after inlining, past 32 767"
done
for m in run32767_2 run32768_2 run8_32768 run32767_32768 run32768_32768 run65520_2; do
    method_dump $m >"$tmp/$m"
    [ -s "$tmp/$m" ] || fail "no dump of $m"
    ! grep '^  frame ' "$tmp/$m" || fail "$m: a callee went in past the room of the local offsets"
done
echo "callees inlined up to 32 767 locals in all (run32700_60, run32760_2), calls kept past that"

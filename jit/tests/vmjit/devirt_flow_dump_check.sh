#!/usr/bin/env bash
# Devirtualization by the class flow in the IR dump: vj.DevirtFlow runs on the VM with the class
# hierarchy, inlining, the bytecode optimizer and pre-existence on, its output the interpreter's.
# After the bytecode optimizer: exact's receivers come from `new` and arrays' are arrays, so their
# targets are inlined with neither guard nor call; siblings' receivers (Circle or Oval) meet at
# Round, whose area is inlined behind a class-hierarchy patch (idx1 0x1012) that leads to the
# dispatched call; viaInterface's interface calls on an Inc are made virtual and Inc.apply is
# inlined behind such patches; weigh's receiver is its parameter, so Cell.weight is inlined with
# no guard.
# The compile history then shows siblings' patch withdrawn and patched when Ellipse is made,
# viaInterface's when BigInc is made, and
# weigh compiled again when HeavyCell is loaded. With the class flow's decisions off, exact and
# arrays keep guarded or dispatched calls and the check fails.
#
#   devirt_flow_dump_check.sh "<vm command>" <classpath> <options, comma-separated> <history lines>
set -uo pipefail
vm=$1 cp=$2 copt=${3//,/;} lines=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/devirtflow.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_MI2CONTROL=SW4A_PREEXISTENCE_ANALYSIS
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.DevirtFlow > "$tmp/int.out" 2>&1 || fail "interpreted run"
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='bopt{vj/DevirtFlow}{*}' \
    LUMORA_COMPILING="$tmp/history.txt" timeout -k 5 300 $vm -cp "$cp" vj.DevirtFlow > "$tmp/jit.out" 2>&1 ||
    fail "compiled run"
grep -v '^\(----\| \)' "$tmp/jit.out" > "$tmp/jit.prog"
diff -u "$tmp/int.out" "$tmp/jit.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }

# The dump of one method after the bytecode optimizer, at its first compilation (the methods whose
# assumptions the later classes break are compiled again, with the dispatched calls).
dump() { awk -v h="{vj/DevirtFlow}{$1(" 'index($0, "---- IR ") == 1 { on = index($0, h) > 0 && !n++; next }
                                          on && /^ / { print } !/^ / { on = 0 }' "$tmp/jit.out"; }
for m in exact arrays siblings viaInterface weigh; do
    dump "$m" > "$tmp/$m"
    [ -s "$tmp/$m" ] || fail "no dump of $m"
done
# Unguarded and inlined: no patch (opc 155), no method-table compare (opc 38 with a method), no
# call (opc 53-59); the targets' frames are there.
for m in exact arrays weigh; do
    if grep -q ' opc=155 ' "$tmp/$m"; then fail "$m still has a class-hierarchy patch"; fi
    if grep -q ' opc=5[3-9] ' "$tmp/$m"; then fail "$m still calls: $(grep -m1 ' opc=5[3-9] ' "$tmp/$m")"; fi
done
grep -q 'frame .*{vj/DevirtFlow$Square}{area()I} in frame 0' "$tmp/exact" || fail "Square.area not inlined in exact"
grep -q 'frame .*{vj/DevirtFlow$Round}{area()I} in frame 0' "$tmp/exact" || fail "Round.area not inlined in exact"
[ "$(grep -c 'frame .*{java/lang/Object}{equals' "$tmp/arrays")" = 2 ] || fail "Object.equals not inlined twice in arrays"
grep -q 'frame .*{vj/DevirtFlow$Cell}{weight()I} in frame 0' "$tmp/weigh" || fail "Cell.weight not inlined in weigh"
# siblings: Round.area inlined behind a patch whose target holds the dispatched call.
grep -q 'frame .*{vj/DevirtFlow$Round}{area()I} in frame 0' "$tmp/siblings" || fail "Round.area not inlined in siblings"
guard=$(grep -m1 ' opc=155 ' "$tmp/siblings") || fail "no class-hierarchy patch in siblings"
idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
[ "$(( 0x$idx & 0xffff ))" = "$(( 0x1012 ))" ] || fail "siblings' patch idx1 is not 0x1012: $guard"
target=$(( 0x$idx >> 16 ))
awk -v b="$target" '$1 == "BB" { on = $2 == b; next } on' "$tmp/siblings" | grep -q ' opc=53 ' ||
    fail "siblings' patch target BB $target holds no call"
# viaInterface: the interface calls on a value of class Inc, made virtual, are asked of the
# hierarchy: Inc.apply inlined twice, each behind a patch 0x1012 whose target holds the call.
[ "$(grep -c 'frame .*{vj/DevirtFlow$Inc}{apply(I)I} in frame 0' "$tmp/viaInterface")" = 2 ] ||
    fail "Inc.apply not inlined twice in viaInterface"
n=0
while read -r guard; do
    idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
    [ "$(( 0x$idx & 0xffff ))" = "$(( 0x1012 ))" ] || fail "a patch of viaInterface has idx1 other than 0x1012: $guard"
    t=$(( 0x$idx >> 16 ))
    awk -v b="$t" '$1 == "BB" { on = $2 == b; next } on' "$tmp/viaInterface" | grep -q ' opc=53 ' ||
        fail "viaInterface's patch target BB $t holds no call"
    n=$((n + 1))
done < <(grep ' opc=155 ' "$tmp/viaInterface")
[ "$n" = 2 ] || fail "viaInterface has $n class-hierarchy patches, not 2"

# The history: the lines of the expectation file, in that order, other lines between them.
[ -s "$tmp/history.txt" ] || fail "no compile history"
miss=$(awk 'FNR == NR { if ($0 !~ /^#/ && $0 != "") want[++n] = $0; next }
            k < n && $0 == want[k + 1] { k++ }
            END { if (k < n) print want[k + 1] }' "$lines" "$tmp/history.txt")
[ -z "$miss" ] || { grep -v '^\*' "$tmp/history.txt" | head -40; fail "the history lacks, in order: $miss"; }
echo "vj.DevirtFlow: output the interpreter's; exact, arrays and weigh unguarded and inlined; siblings guarded at Round by patch 0x1012 to BB $target; viaInterface's two calls guarded at Inc; the history as expected"

#!/usr/bin/env bash
# Devirtualization in the IR dump: vj.Devirt runs on the VM with the class hierarchy, inlining and
# the bytecode optimizer on, its output the interpreter's; the dump of sumCells after the bytecode
# optimizer ends its call block in a class-hierarchy patch (idx1 0x1012: the assumption on the jump
# path, a virtual assumption, the receiver in a local) whose patch target is the rare block holding
# the dispatched call, and Cell.get's field load in place of the call on the assumption path; after
# the rare-path reordering every rare block of pair's depth-first list comes after every other.
# Under the second option string (the class hierarchy off) Counter.depth's call of itself on
# `this` is guarded by the method-table compare instead: no patch, a load of local 0 then the
# compare (opc 38, sub-operation 1) that jumps to the block of the direct call and falls through
# to the dispatched one; the output is the interpreter's (LoudCounter takes the slow path).
#
#   devirt_dump_check.sh "<vm command>" <classpath> <options, comma-separated> <options without the hierarchy>
set -uo pipefail
vm=$1 cp=$2 copt=${3//,/;} ncha=${4//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/devirtdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.Devirt > "$tmp/int.out" 2>&1 || fail "interpreted run"
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='bopt{vj/Devirt}{sumCells};qopt{vj/Devirt}{pair}' \
    timeout -k 5 300 $vm -cp "$cp" vj.Devirt > "$tmp/jit.out" 2>&1 || fail "compiled run"
grep -v '^\(----\| \)' "$tmp/jit.out" > "$tmp/jit.prog"
diff -u "$tmp/int.out" "$tmp/jit.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }

# The dump of one method at one stage: its lines up to the next dump or program line.
dump() { awk -v h="$1" 'index($0, "---- IR ") == 1 { on = index($0, h) > 0; if (on) n++; next }
                        on && n == 1 && /^ / { print } !/^ / { on = 0 }' "$tmp/jit.out"; }
dump '{vj/Devirt}{sumCells([Lvj/Devirt$Cell;I)I} after the bytecode optimizer' > "$tmp/sum"
[ -s "$tmp/sum" ] || fail "no dump of sumCells"
# The guard: opc 155, idx = patch target << 16 | 0x1012.
guard=$(grep -m1 ' opc=155 ' "$tmp/sum") || fail "no class-hierarchy patch in sumCells"
idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
[ "$(( 0x$idx & 0xffff ))" = "$(( 0x1012 ))" ] || fail "patch idx1 is $(( 0x$idx & 0xffff )), not 0x1012: $guard"
target=$(( 0x$idx >> 16 ))
# The patch target holds the dispatched call (an int invoke, opc 53) and is rare (ext 0x40).
awk -v b="$target" '$1 == "BB" { on = $2 == b; if (on) print; next } on' "$tmp/sum" > "$tmp/target"
grep -q ' opc=53 ' "$tmp/target" || fail "patch target BB $target holds no call"
ext=$(sed -n '1s/.* ext=\([0-9a-f]*\).*/\1/p' "$tmp/target")
(( 0x$ext & 0x40 )) || fail "patch target BB $target is not rare (ext=$ext)"
# The assumption path (the guard block's other successor) holds Cell.get's body: its field load
# (opc 60), and no call.
gblock=$(awk '$1 == "BB" { b = $2 } / opc=155 / { print b; exit }' "$tmp/sum")
succ=$(awk -v b="$gblock" '$1 == "BB" && $2 == b' "$tmp/sum" | sed -n 's/.* succ={\([0-9]*\) \([0-9]*\)}.*/\1 \2/p')
fast=$(tr ' ' '\n' <<< "$succ" | grep -vx "$target")
awk -v b="$fast" '$1 == "BB" { on = $2 == b; next } on' "$tmp/sum" > "$tmp/fast"
grep -q ' opc=60 ' "$tmp/fast" || fail "the fast path BB $fast holds no field load of Cell.get"
if grep -q ' opc=5[3-9] ' "$tmp/fast"; then fail "the fast path BB $fast still calls"; fi

dump '{vj/Devirt}{pair([Lvj/Devirt$Cell;)I} after the rare-path reordering' > "$tmp/pair"
[ -s "$tmp/pair" ] || fail "no dump of pair after the rare-path reordering"
# Each block's ext word; blocks that end in a guard carry 0x8000, rare ones 0x40.
declare -A ext
while read -r b e; do ext[$b]=$e; done < <(sed -n 's/^  BB \([0-9]*\) .* ext=\([0-9a-f]*\) .*/\1 \2/p' "$tmp/pair")
guards=0
for b in "${!ext[@]}"; do (( 0x${ext[$b]} & 0x8000 )) && guards=$((guards + 1)); done
[ "$guards" -ge 2 ] || fail "pair has $guards guarded calls, not two"
read -r -a order < <(sed -n 's/^  dfs={\(.*\)}/\1/p' "$tmp/pair")
seen=
for ((i = 0; i < ${#order[@]} - 1; i++)); do
    b=${order[$i]}
    if (( 0x${ext[$b]} & 0x40 )); then seen=$b; elif [ -n "$seen" ]; then fail "BB $b after the rare BB $seen in ${order[*]}"; fi
done
[ -n "$seen" ] || fail "pair has no rare block"

# --- the class hierarchy off: Counter.depth behind the method-table compare
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$ncha;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='bopt{vj/Devirt$Counter}{depth}' \
    timeout -k 5 300 $vm -cp "$cp" vj.Devirt > "$tmp/ncha.out" 2>&1 || fail "compiled run without the hierarchy"
grep -v '^\(----\| \)' "$tmp/ncha.out" > "$tmp/ncha.prog"
diff -u "$tmp/int.out" "$tmp/ncha.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs without the hierarchy"; }
awk 'index($0, "---- IR ") == 1 { on = index($0, "{vj/Devirt$Counter}{depth(I)I} after the bytecode optimizer") > 0; next }
     on && /^ / { print } !/^ / { on = 0 }' "$tmp/ncha.out" > "$tmp/depth"
[ -s "$tmp/depth" ] || fail "no dump of Counter.depth without the hierarchy"
grep -q ' opc=155 ' "$tmp/depth" && fail "Counter.depth has a class-hierarchy patch without the hierarchy"
# Per block: successors, then each code as opc:attr:ext:idx.
awk '$1 == "BB" { b = $2; s = ""; for (i = 3; i <= NF; i++) if ($i ~ /^succ=/) {
                      t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s = t }
                  gsub(/succ=\{|\}/, "", s); succ[b] = s; order[++nb] = b; next }
     /^    \[/ { codes[b] = codes[b] " " substr($3, 5) ":" substr($4, 6) ":" substr($5, 5) ":" substr($6, 5) }
     END { for (k = 1; k <= nb; k++) print order[k] "|" succ[order[k]] "|" codes[order[k]] }' "$tmp/depth" > "$tmp/dblocks"
declare -A dsucc dcodes
while IFS='|' read -r b s c; do dsucc[$b]=$s; dcodes[$b]=$c; done < "$tmp/dblocks"
compares=0
for b in "${!dcodes[@]}"; do
    read -r -a cs <<< "${dcodes[$b]}"
    [ "${#cs[@]}" -gt 0 ] || continue
    last=${cs[-1]}
    IFS=: read -r opc attr ext _ <<< "$last"
    [ "$opc" = 38 ] || continue
    (( (0x$attr >> 16 & 15) == 1 )) || fail "Counter.depth: the compare of BB $b is not of the method ($last)"
    [ "${#cs[@]}" -ge 2 ] && [[ ${cs[-2]} == 35:*:*:0 ]] || fail "Counter.depth: BB $b compares no load of local 0"
    read -r s0 s1 <<< "${dsucc[$b]}"
    [ "$s1" = "$ext" ] || fail "Counter.depth: the compare of BB $b does not jump to its successor 1"
    direct=0 dispatched=0
    for c in ${dcodes[$s1]}; do
        IFS=: read -r o a _ <<< "$c"
        (( o >= 53 && o <= 59 )) && (( (0x$a >> 16 & 15) == 4 )) && ! (( 0x$a & 0x8000000 )) && direct=1
    done
    for c in ${dcodes[$s0]}; do
        IFS=: read -r o a _ <<< "$c"
        (( o >= 53 && o <= 59 )) && (( 0x$a & 0x8000000 )) && dispatched=1
    done
    [ "$direct" = 1 ] && [ "$dispatched" = 1 ] ||
        fail "Counter.depth: after the compare of BB $b, direct call $direct, dispatched call $dispatched"
    compares=$((compares + 1))
done
[ "$compares" = 1 ] || fail "Counter.depth has $compares method-table compares, not 1"
echo "vj.Devirt: Counter.depth behind the method-table compare without the hierarchy; output the interpreter's; sumCells guarded by patch 0x1012 to BB $target with Cell.get inlined on BB $fast; pair's rare blocks last"

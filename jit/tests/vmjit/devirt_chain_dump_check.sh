#!/usr/bin/env bash
# Guard chains and interlocking guards in the IR dump: vj.DevirtChain runs on the VM with the
# class hierarchy, inlining, the bytecode optimizer and guard merging on, its output the
# interpreter's.
# chain's three guarded calls, after the guard merging: every guard but the first holds its patch
# alone (the code between the calls went onto both paths), no rare block enters a guard (each slow
# path runs straight into the next call's slow path), and the later guards' patch targets are
# blocks of their own holding one jump; after the rare-path reordering the rare blocks come last.
# build's receiver comes from Maker.make, inlined behind a patch: on the guarded path it is a
# Square made by `new`, on the slow path any Shape, so measure's area call is bound to Square.area
# and inlined behind a second patch of Maker.make (an interlocking one: idx1 0x0012, no receiver
# local) whose target holds the dispatched call. The compile history shows the guards, their
# withdrawal and patching as the overriding classes arrive.
# Under NCHAOPT the merging check fails; with the interlocking guards switched off
# (LUMORA_MI2CONTROL=SW4A_INTERLOCK_CHAPATCH) the build check fails.
#
#   devirt_chain_dump_check.sh "<vm command>" <classpath> <options, comma-separated> <history lines>
set -uo pipefail
vm=$1 cp=$2 copt=${3//,/;} lines=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/devirtchain.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.DevirtChain > "$tmp/int.out" 2>&1 || fail "interpreted run"
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT='phases(il){vj/DevirtChain}{chain};qopt{vj/DevirtChain}{chain};bopt{vj/DevirtChain}{build}' \
    LUMORA_COMPILING="$tmp/history.txt" timeout -k 5 300 $vm -cp "$cp" vj.DevirtChain > "$tmp/jit.out" 2>&1 ||
    fail "compiled run"
grep -v '^\(----\| \)' "$tmp/jit.out" > "$tmp/jit.prog"
diff -u "$tmp/int.out" "$tmp/jit.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }

# The first dump of one method at one stage: its lines up to the next dump or program line.
dump() { awk -v h="$1" 'index($0, "---- IR ") == 1 { on = index($0, h) > 0; if (on) n++; next }
                        on && n == 1 && /^ / { print } !/^ / { on = 0 }' "$tmp/jit.out"; }

# --- chain after the guard merging
dump '{vj/DevirtChain}{chain([Lvj/DevirtChain$Cell;)I} after cha_opt' > "$tmp/merged"
[ -s "$tmp/merged" ] || fail "no dump of chain after the guard merging"
# Per block: ext word, successors, code count, last code.
awk '$1 == "BB" { b = $2; ext[b] = ""; for (i = 3; i <= NF; i++) {
                      if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                      if ($i ~ /^succ=/) { s = $i; while (s !~ /}$/ && i < NF) { i++; s = s " " $i }; succ[b] = s }
                      if ($i ~ /^ncode=/) n[b] = substr($i, 7) }
                  order[++nb] = b; next }
     /^    \[/ { last[b] = $2 }
     END { for (k = 1; k <= nb; k++) { b = order[k]; gsub(/succ=\{|\}/, "", succ[b])
                                      print b, ext[b], n[b], (last[b] == "" ? "-" : last[b]), succ[b] } }' \
    "$tmp/merged" > "$tmp/blocks"
declare -A ext ncode lastc succs
while read -r b e c l s; do ext[$b]=$e; ncode[$b]=$c; lastc[$b]=$l; succs[$b]=$s; done < "$tmp/blocks"
guards=()
for b in $(awk '{print $1}' "$tmp/blocks"); do
    [[ ${lastc[$b]} == CHA_PATCH/* ]] && guards+=("$b")
done
[ "${#guards[@]}" = 3 ] || fail "chain has ${#guards[@]} guards after the merging, not 3"
alone=0
for g in "${guards[@]}"; do
    idx1=${lastc[$g]#CHA_PATCH/}
    read -r s0 s1 <<< "${succs[$g]}"
    # Operation 1: the patch target is successor 1; operation 2: successor 0.
    if (( (idx1 & 15) == 1 )); then t=$s1; else t=$s0; fi
    (( 0x${ext[$t]} & 0x40 )) || fail "guard BB $g's patch target BB $t is not rare"
    if [ "${ncode[$g]}" = 1 ]; then
        alone=$((alone + 1))
        [ "${ncode[$t]}" = 1 ] && [[ ${lastc[$t]} == GOTO* ]] ||
            fail "merged guard BB $g's patch target BB $t is not a block of one jump (${lastc[$t]})"
    fi
    # No rare block enters a guard.
    for b in "${!succs[@]}"; do
        (( 0x${ext[$b]:-0} & 0x40 )) || continue
        for x in ${succs[$b]}; do
            [ "$x" = "$g" ] && fail "the rare BB $b enters the guard BB $g: the chain is not merged"
        done
    done
done
[ "$alone" = 2 ] || fail "$alone guards of chain hold their patch alone, not 2"

dump '{vj/DevirtChain}{chain([Lvj/DevirtChain$Cell;)I} after the rare-path reordering' > "$tmp/reordered"
[ -s "$tmp/reordered" ] || fail "no dump of chain after the rare-path reordering"
declare -A rext
while read -r b e; do rext[$b]=$e; done < <(sed -n 's/^  BB \([0-9]*\) .* ext=\([0-9a-f]*\) .*/\1 \2/p' "$tmp/reordered")
read -r -a order < <(sed -n 's/^  dfs={\(.*\)}/\1/p' "$tmp/reordered")
seen=
for ((i = 0; i < ${#order[@]} - 1; i++)); do
    b=${order[$i]}
    if (( 0x${rext[$b]} & 0x40 )); then seen=$b; elif [ -n "$seen" ]; then fail "BB $b after the rare BB $seen in ${order[*]}"; fi
done
[ -n "$seen" ] || fail "chain has no rare block"

# --- build after the bytecode optimizer
dump '{vj/DevirtChain}{build([Lvj/DevirtChain$Maker;I)I} after the bytecode optimizer' > "$tmp/build"
[ -s "$tmp/build" ] || fail "no dump of build"
grep -q 'frame .*{vj/DevirtChain$Maker}{make(I)Lvj/DevirtChain$Shape;} in frame 0' "$tmp/build" ||
    fail "Maker.make not inlined in build"
grep -q 'frame .*{vj/DevirtChain$Square}{area()I} in frame ' "$tmp/build" || fail "Square.area not inlined in build"
n=0 ilg=0
while read -r guard; do
    idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
    n=$((n + 1))
    case $(( 0x$idx & 0xffff )) in
    $(( 0x1012 ))) ;;
    $(( 0x0012 ))) ilg=$((ilg + 1))
        t=$(( 0x$idx >> 16 ))
        awk -v b="$t" '$1 == "BB" { on = $2 == b; next } on' "$tmp/build" | grep -q ' opc=53 ' ||
            fail "the interlocking patch's target BB $t holds no dispatched call" ;;
    *) fail "a patch of build has idx1 $(( 0x$idx & 0xffff )): $guard" ;;
    esac
done < <(grep ' opc=155 ' "$tmp/build")
[ "$n" = 2 ] || fail "build has $n class-hierarchy patches, not 2"
[ "$ilg" = 1 ] || fail "build has $ilg interlocking patches, not 1"

# The history: the lines of the expectation file, in that order, other lines between them.
[ -s "$tmp/history.txt" ] || fail "no compile history"
miss=$(awk 'FNR == NR { if ($0 !~ /^#/ && $0 != "") want[++n] = $0; next }
            k < n && $0 == want[k + 1] { k++ }
            END { if (k < n) print want[k + 1] }' "$lines" "$tmp/history.txt")
[ -z "$miss" ] || { grep -a 'DevirtChain' "$tmp/history.txt" | head -40; fail "the history lacks, in order: $miss"; }
echo "vj.DevirtChain: output the interpreter's; chain's guards merged (${guards[*]}), rare blocks last; build's area inlined behind an interlocking patch; the history as expected"

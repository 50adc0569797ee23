#!/usr/bin/env bash
# Specialization by the receiver in the IR dump: vj.DevirtSelf runs on the VM with the class
# hierarchy, inlining and the bytecode optimizer on, its output the interpreter's. Walker.steps
# calls itself through its own slot on `this`; compiled while no loaded class overrides it, its
# dump after the bytecode optimizer enters through one class-hierarchy patch on `this` (idx1
# 0x1111: the assumption on the fall path, a virtual assumption, not mergeable, the receiver in
# local 0). Every block reached from the fall path (the specialized version) is not rare and
# holds no call (its self-call became a loop); every block reached from the patch target (the
# general version) is rare, and they hold the dispatched self-call. The compile history shows the
# self-call made a loop, the guard, and its patching when Loud, which overrides steps, is loaded.
# With the dispatched self-call not treated as direct (NMI_VIRTUALRECURTION) the check fails.
#
#   devirt_self_dump_check.sh "<vm command>" <classpath> <options, comma-separated>
set -uo pipefail
vm=$1 cp=$2 copt=${3//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/devirtself.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.DevirtSelf > "$tmp/int.out" 2>&1 || fail "interpreted run"
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='bopt{vj/DevirtSelf$Walker}{steps}' \
    LUMORA_COMPILING="$tmp/history.txt" timeout -k 5 300 $vm -cp "$cp" vj.DevirtSelf > "$tmp/jit.out" 2>&1 ||
    fail "compiled run"
grep -v '^\(----\| \)' "$tmp/jit.out" > "$tmp/jit.prog"
diff -u "$tmp/int.out" "$tmp/jit.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }

awk 'index($0, "---- IR ") == 1 { n++; on = n == 1 && index($0, "{steps(II)I} after the bytecode optimizer") > 0; next }
     on && /^ / { print } !/^ / { on = 0 }' "$tmp/jit.out" > "$tmp/steps"
[ -s "$tmp/steps" ] || fail "no dump of Walker.steps"
[ "$(grep -c ' opc=155 ' "$tmp/steps")" = 1 ] || fail "Walker.steps has not exactly one class-hierarchy patch"
guard=$(grep -m1 ' opc=155 ' "$tmp/steps")
idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
[ "$(( 0x$idx & 0xffff ))" = "$(( 0x1111 ))" ] || fail "the entry patch's idx1 is not 0x1111: $guard"
general=$(( 0x$idx >> 16 ))
gblock=$(awk '$1 == "BB" { b = $2 } / opc=155 / { print b; exit }' "$tmp/steps")
read -r first second < <(awk -v b="$gblock" '$1 == "BB" && $2 == b' "$tmp/steps" |
    sed -n 's/.* succ={\([0-9]*\) \([0-9]*\)}.*/\1 \2/p')
[ "$second" = "$general" ] || fail "the entry patch's block $gblock does not lead to BB $general: {$first $second}"
# Each block's successors, ext word and whether it calls.
declare -A succ ext calls
while read -r b e s c; do succ[$b]=$s; ext[$b]=$e; calls[$b]=$c; done < <(awk '
    $1 == "BB" { if (b != "") print b, e, s, c; b = $2; c = 0; e = $0; sub(/.* ext=/, "", e); sub(/ .*/, "", e)
                 s = $0; if (s ~ /succ=\{/) { sub(/.*succ=\{/, "", s); sub(/\}.*/, "", s); gsub(/ /, ",", s) } else s = "-" }
    / opc=5[3-9] / { c = 1 } END { if (b != "") print b, e, s, c }' "$tmp/steps")
reach() { # the blocks reached from $1, not passing the entry patch's block
    local todo=("$1") seen=" " b t
    while [ ${#todo[@]} -gt 0 ]; do
        b=${todo[0]}; todo=("${todo[@]:1}")
        [[ $seen == *" $b "* || $b == "$gblock" ]] && continue
        seen+="$b "
        [ "${succ[$b]:--}" = - ] && continue
        IFS=, read -r -a t <<< "${succ[$b]}"
        todo+=("${t[@]}")
    done
    echo "$seen"
}
term=$(awk '$1 == "BB" { b = $2 } END { print b }' "$tmp/steps")
spec_calls=0 gen_calls=0
for b in $(reach "$first"); do
    [ "$b" = "$term" ] && continue
    (( 0x${ext[$b]} & 0x40 )) && fail "BB $b of the specialized version is rare"
    [ "${calls[$b]}" = 1 ] && spec_calls=$((spec_calls + 1))
done
[ "$spec_calls" = 0 ] || fail "the specialized version still calls"
for b in $(reach "$general"); do
    [ "$b" = "$term" ] && continue
    (( 0x${ext[$b]} & 0x40 )) || fail "BB $b of the general version is not rare"
    [ "${calls[$b]}" = 1 ] && gen_calls=$((gen_calls + 1))
done
[ "$gen_calls" -ge 1 ] || fail "the general version has no dispatched self-call"

want=$'Tail-recursion\t{vj/DevirtSelf$Walker}{steps} at pc 18
Guarded\t{vj/DevirtSelf$Walker}{steps} guard of {vj/DevirtSelf$Walker}{steps}
Withdrawn\t{vj/DevirtSelf$Walker}{steps}(II)I receiver vj/DevirtSelf$Walker (broken)
Patched\t{vj/DevirtSelf$Walker}{steps}'
miss=$(awk 'FNR == NR { want[++n] = $0; next } k < n && $0 == want[k + 1] { k++ } END { if (k < n) print want[k + 1] }' \
    <(printf '%s\n' "$want") "$tmp/history.txt")
[ -z "$miss" ] || fail "the history lacks, in order: $miss"
echo "vj.DevirtSelf: output the interpreter's; Walker.steps entered through patch 0x1111, its specialized version a loop without calls, its general version (BB $general on) rare"

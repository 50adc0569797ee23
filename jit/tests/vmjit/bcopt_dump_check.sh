#!/usr/bin/env bash
# The rewrites of the switch pass and of goto elimination, seen in the IR dumps of compiled
# methods (shapes worked out by hand from the programs' sources and their training keys):
#   bcopt_dump_check.sh "[EMULATOR] VMRUN" CLASSES SWITCH_OPTIONS GOTO_OPTIONS
# vj.SwitchTrees under SWITCH_OPTIONS, debug option bopt for hotCase: its table switch over 1 … 6,
# where case 3 took nine tenths of the training keys and the default the rest, becomes a store of
# the key to a new local, an equality test against 3 marked taken that jumps to case 3's block,
# an out-of-range test (key - 1 unsigned above 5) to the default block, and a table switch over
# 1 … 6 for the keys never met, key 3 leading to the default block. The single-case switches of
# oneCase, oneMinus and oneZero become compares with 7, -1 and zero (no constant), the
# same-target switches of sameTarget and sameFromZero range tests 3 … 9 and 0 … 4 (no
# subtraction).
# vj.CondMoves under GOTO_OPTIONS, debug option qopt for maxOf and nonZero: the branch over the
# store is gone, a conditional move over the compared values, the local and the stored value
# stands in its place (against the constant 0 for nonZero). Both programs print what they print
# interpreted.
set -u
vm=$1 cp=$2 swopts=$3 gotoopts=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/bcoptdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
run() { # run <tag> <options> <debug options> <main>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT="$3" timeout -k 5 300 $vm -cp "$cp" "$4" >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "$4 failed"
    # shellcheck disable=SC2086
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" "$4" >"$tmp/$1.int" 2>/dev/null </dev/null
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/$1.int" || fail "$4: output differs from the interpreter's"
}
dump() { # dump <tag> <method with signature> <phase>: the block lines of one method's dump
    sed -n "/^---- IR {vj\/[A-Za-z]*}{$2} after the $3/,/^  dfs=/p" "$tmp/$1.out"
}

run sw "$swopts" 'bopt{vj/SwitchTrees}{*}' vj.SwitchTrees
dump sw 'hotCase(\[I\[I)V' 'bytecode optimizer' >"$tmp/hot.txt"
[ -s "$tmp/hot.txt" ] || fail "no dump of hotCase"
# The block holding the switch now ends with the store of the key into the cache local, the
# last local (nlocals grew by one), and leads to the first test.
cl=$(( $(sed -n 's/.*nlocals=\([0-9]*\).*/\1/p' "$tmp/hot.txt") - 1 ))
store=$(grep -B0 -A0 "opc=3 attr=00000003 ext=0 idx=$cl\$" "$tmp/hot.txt" | head -1)
[ -n "$store" ] || fail "hotCase: no store of the key into local $cl"
# Tests read the cache local: the equality test against 3 is taken, jumps away and falls to the
# out-of-range test; that one subtracts 1 and jumps when above 5 (condition 8) to the default;
# the table switch over the rest follows.
awk -v cl="$cl" '
    /^  BB / {
        blk = $2; attr[blk] = $3; n[blk] = 0
        match($0, /succ=\{[0-9 ]*\}/); succ[blk] = substr($0, RSTART + 6, RLENGTH - 7)
        next
    }
    /^    \[/ { code[blk, n[blk]++] = $0 }
    END {
        found = 0
        for (b in n) {
            if (n[b] != 3 || code[b, 0] !~ ("opc=1 .*idx=" cl "$") || code[b, 1] !~ /opc=2 .*imm=3$/ ||
                code[b, 2] !~ /opc=9 .*idx=2$/ || attr[b] != "attr=08000000") continue
            split(succ[b], s, " ")
            f = s[1]
            if (n[f] != 5 || code[f, 1] !~ /imm=1$/ || code[f, 2] !~ /opc=4 .*idx=2$/ || code[f, 3] !~ /imm=5$/ ||
                code[f, 4] !~ /opc=9 .*idx=8$/) continue
            split(succ[f], t, " ")
            g = t[1]
            if (n[g] != 2 || code[g, 1] !~ /opc=48 attr=00000030 ext=1 idx=0/) continue
            split(succ[g], u, " ")
            # successors: default, then the keys 1 … 6; key 3 leads to the default
            if (length(u) != 7 || u[4] != u[1] || u[1] != t[2]) continue
            found = 1
        }
        exit found ? 0 : 1
    }' "$tmp/hot.txt" || { cat "$tmp/hot.txt"; fail "hotCase: the decision tree is not there"; }
dump sw 'oneCase(I)I' 'bytecode optimizer' | grep -A1 'imm=7$' | grep -q 'opc=9 .*idx=2$' ||
    fail "oneCase: no compare with 7"
dump sw 'sameTarget(I)I' 'bytecode optimizer' >"$tmp/same.txt"
grep -A3 'opc=2 .*imm=3$' "$tmp/same.txt" | tr '\n' ' ' |
    grep -q 'opc=4 .*idx=2 .*opc=2 .*imm=6 .*opc=9 .*idx=b' || { cat "$tmp/same.txt"; fail "sameTarget: no range test 3 … 9"; }
dump sw 'oneZero(I)I' 'bytecode optimizer' >"$tmp/zero.txt"
grep -q 'opc=8 .*idx=2$' "$tmp/zero.txt" && ! grep -q 'opc=48 ' "$tmp/zero.txt" ||
    { cat "$tmp/zero.txt"; fail "oneZero: no compare of the key with zero"; }
dump sw 'oneMinus(I)I' 'bytecode optimizer' | grep -A1 'imm=-1$' | grep -q 'opc=9 .*idx=2$' ||
    fail "oneMinus: no compare with -1"
dump sw 'sameFromZero(I)I' 'bytecode optimizer' >"$tmp/zero4.txt"
grep -A1 'opc=2 .*imm=4$' "$tmp/zero4.txt" | grep -q 'opc=9 .*idx=b$' && ! grep -q 'opc=4 .*idx=2$' "$tmp/zero4.txt" ||
    { cat "$tmp/zero4.txt"; fail "sameFromZero: no range test 0 … 4 without a subtraction"; }
echo "SwitchTrees: decision tree of hotCase, compares of oneCase, oneZero and oneMinus, range tests of sameTarget" \
     "and sameFromZero; output as interpreted"

run gt "$gotoopts" 'qopt{vj/CondMoves}{*}' vj.CondMoves
dump gt 'maxOf(II)I' 'quadruple optimizer' >"$tmp/max.txt"
grep -q 'ICMOVE_I/7 \(I[0-9]*\) <- \[I[0-9]*, I[0-9]*, \1, I[0-9]*\]' "$tmp/max.txt" ||
    { cat "$tmp/max.txt"; fail "maxOf: no conditional move"; }
grep -q 'ICMP' "$tmp/max.txt" && fail "maxOf: the branch is still there"
dump gt 'nonZero(II)I' 'quadruple optimizer' | grep -q 'ICMOVE_I/2 \(I[0-9]*\) <- \[I[0-9]*, I#0, \1, I[0-9]*\]' ||
    fail "nonZero: no conditional move against 0"
echo "CondMoves: conditional moves in maxOf and nonZero; output as interpreted"

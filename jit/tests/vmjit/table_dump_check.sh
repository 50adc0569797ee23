#!/usr/bin/env bash
# Two block rewrites of the idiom walk, seen in the IR dumps of compiled methods (shapes worked
# out by hand from the programs' sources):
#   table_dump_check.sh "[EMULATOR] VMRUN" CLASSES TABLE_OPTIONS SC_OPTIONS
# vj.SwitchTables under TABLE_OPTIONS (the switch-to-table conversion on), debug option bopt:
# the switches whose cases store int constants into one place become a range test on the key
# (less the lowest key, in the cache local, the last local) and a load from a table of the
# range's size; without a default body a sentinel the cases never store marks the keys that
# store nothing (2147483647, or -2147483648 when a case stores a negative value). The switches
# that must stay are still there: eight cases, a case storing 2147483647 with none negative,
# a default that skips the join, long values; of vj.SwitchStrides' lookup switches those dense
# enough (a successor entry per five key values) and narrow enough (a range below 1000) convert.
# Under TABLE_OPTIONS with NLDCTABLE no table load is made.
# vj.ShortCircuits under SC_OPTIONS (the short-circuit merge on): the zero tests joined by ||
# become one block that loads the locals, ORs them and tests once; && and a test against 5 are
# no such chain. Under SC_OPTIONS with NSCEVAL the tests stay apart.
# Every run prints what the program prints interpreted.
set -u
vm=$1 cp=$2 tabopts=$3 scopts=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tabledump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
run() { # run <tag> <options> <main>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT="bopt{vj/*}{*}" timeout -k 5 300 $vm -cp "$cp" "$3" \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$3 failed ($1)"
    [ -s "$tmp/$3.int" ] ||
        # shellcheck disable=SC2086
        timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" "$3" >"$tmp/$3.int" 2>/dev/null </dev/null
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/$3.int" || fail "$3: output differs from the interpreter's ($1)"
}
# blocks <tag> <class> <method with signature>: one line per block of the method's dump,
# "BB n succ={…} |" and its instructions as opc/idx (idx in hex, as dumped), :imm for constants;
# the first line "nlocals=N".
blocks() {
    sed -n "/^---- IR {vj\/$2}{$3} after the bytecode optimizer/,/^  dfs=/p" "$tmp/$1.out" | awk '
        /nlocals=/ { match($0, /nlocals=[0-9]+/); print substr($0, RSTART, RLENGTH) }
        /^  BB / { if (line != "") print line; match($0, /succ=\{[0-9 ]*\}/); line = "BB " $2 " " substr($0, RSTART, RLENGTH) " |"; next }
        /^    \[/ {
            opc = ""; idx = ""; imm = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^opc=/) opc = substr($i, 5)
                if ($i ~ /^idx=/) idx = substr($i, 5)
                if ($i ~ /^imm=/) imm = ":" substr($i, 5)
            }
            line = line " " opc "/" idx imm
        }
        END { if (line != "") print line }'
}
method() { # method <tag> <class> <method>: the method's blocks into $tmp/m.txt, which must not be empty
    blocks "$1" "$2" "$3" >"$tmp/m.txt"
    grep -q '^BB ' "$tmp/m.txt" || fail "$2.$3: no dump ($1)"
}
has() { # has <what> <extended regex>: a block of $tmp/m.txt matches
    grep -Eq -- "$2" "$tmp/m.txt" || { cat "$tmp/m.txt"; fail "$1"; }
}
lacks() {
    ! grep -Eq -- "$2" "$tmp/m.txt" || { cat "$tmp/m.txt"; fail "$1"; }
}
cache_local() { # the last local of the method in $tmp/m.txt, in hex
    printf '%x' $(( $(sed -n 's/^nlocals=//p' "$tmp/m.txt") - 1 ))
}

run tab "$tabopts" vj.SwitchTables
# table12: key - 1 into the cache local, unsigned above 11 to the block that stores 0; in range
# the table of twelve entries; both store into x (local 1) and join.
method tab SwitchTables 'table12(I)I'
cl=$(cache_local)
has "table12: no range test of key - 1 in local $cl" "\| .*2/0:1 4/2 3/$cl 1/$cl 2/0:11 9/8\$"
has "table12: no table load" "\| 1/$cl 116/c 3/1 109/0\$"
has "table12: no default store" "\| 2/0:0 3/1 109/0\$"
lacks "table12: the switch is still there" ' 48/'
# fromZero: keys from 0, loaded from local 0 right before the switch: no new local (x is 3)
method tab SwitchTables 'fromZero(II)I'
has "fromZero: a new local" '^nlocals=4$'
has "fromZero: no range test of local 0" "\| .* 3/2 1/0 2/0:10 9/8\$"
has "fromZero: no table load indexed by local 0" "\| 1/0 116/b 3/3 109/0\$"
method tab SwitchTables 'lookup5(I)I'
cl=$(cache_local)
has "lookup5: no range test -20 … 25" "\| .*2/0:-20 4/2 3/$cl 1/$cl 2/0:45 9/8\$"
has "lookup5: no table of 46 entries" "\| 1/$cl 116/2e 3/1 109/0\$"
lacks "lookup5: the switch is still there" ' 48/'
# holes: no default body; the table's entry 2147483647 goes straight to the join
method tab SwitchTables 'holes(I)I'
cl=$(cache_local)
has "holes: no sentinel test" "\| 1/$cl 116/c 3/$cl 1/$cl 2/0:2147483647 9/2\$"
has "holes: no store of the loaded value" "\| 1/$cl 3/1\$"
method tab SwitchTables 'holesNegative(I)I'
cl=$(cache_local)
has "holesNegative: no sentinel -2147483648" "\| 1/$cl 116/b 3/$cl 1/$cl 2/0:-2147483648 9/2\$"
# full: every key stores, no sentinel; keys from 0 in local 0
method tab SwitchTables 'full(I)I'
has "full: no table load" "\| 1/0 116/a 3/1\$"
lacks "full: a sentinel test" ' 9/2$'
method tab SwitchTables 'lookupHoles(I)I'
cl=$(cache_local)
has "lookupHoles: no table of 28 entries with the sentinel" "\| 1/$cl 116/1c 3/$cl 1/$cl 2/0:2147483647 9/2\$"
for m in 'toStatic(I)I' 'toField(I)I' 'toBytes(I\[B)I'; do
    method tab SwitchTables "$m"
    has "$m: no table load" ' 116/'
    lacks "$m: the switch is still there" ' 48/'
done
method tab SwitchTables 'toElement(I\[II)I'
[ "$(grep -c ' 116/9 ' "$tmp/m.txt")" -eq 2 ] || { cat "$tmp/m.txt"; fail "toElement: not two table loads"; }
# twoSwitches: both switches convert and share one cache local
method tab SwitchTables 'twoSwitches(II)I'
cl=$(cache_local)
[ "$(grep -Ec " 3/$cl 1/$cl 2/0:8 9/8\$" "$tmp/m.txt")" -eq 2 ] || { cat "$tmp/m.txt"; fail "twoSwitches: not two range tests in local $cl"; }
for m in 'eight(I)I' 'noSentinel(I)I' 'inLoop(I)I' 'longs(I)J'; do
    method tab SwitchTables "$m"
    has "$m: the switch is gone" ' 48/'
    lacks "$m: a table load" ' 116/'
done
# the density and range gates on lookup switches over evenly spaced keys: keys 0, 4, …, 396 and
# 0, 2, …, 998 give tables of 397 and 999 entries; 0, 10, …, 990 is too sparse, 0, 2, …, 1000
# too wide
method tab SwitchStrides 'every4(I)I'
has "every4: no table of 397 entries" ' 116/18d '
method tab SwitchStrides 'every2to998(I)I'
has "every2to998: no table of 999 entries" ' 116/3e7 '
for m in 'every10(I)I' 'every2to1000(I)I'; do
    method tab SwitchStrides "$m"
    has "$m: the switch is gone" ' 48/'
    lacks "$m: a table load" ' 116/'
done
echo "SwitchTables: table loads in table12, fromZero, lookup5, holes, holesNegative, full, lookupHoles, toStatic," \
     "toField, toElement, toBytes, twoSwitches, every4, every2to998; switches kept in eight, noSentinel, inLoop," \
     "longs, every10, every2to1000; output as interpreted"

run taboff "$tabopts;NLDCTABLE" vj.SwitchTables
grep -q '^    \[.* opc=116 ' "$tmp/taboff.out" && fail "NLDCTABLE: a table load was made"
method taboff SwitchTables 'table12(I)I'
has "NLDCTABLE: table12 lost its switch" ' 48/'
echo "SwitchTables with NLDCTABLE: no table load; output as interpreted"

run sc "$scopts" vj.ShortCircuits
method sc ShortCircuits 'or2(II)I'
has "or2: no merged test" "\| 1/0 1/1 4/5 8/2\$"
lacks "or2: a test for non-zero is left" ' 8/3$'
method sc ShortCircuits 'or3(III)I'
has "or3: no merged test of three locals" "\| 1/0 1/1 4/5 1/2 4/5 8/2\$"
method sc ShortCircuits 'orBooleans(ZZZZ)I'
has "orBooleans: no merged test of four locals" "\| 1/0 1/1 4/5 1/2 4/5 1/3 4/5 8/2\$"
method sc ShortCircuits 'orInLoop(\[I\[I)I'
has "orInLoop: no merged test" "\| 1/[0-9a-f]+ 1/[0-9a-f]+ 4/5 8/2\$"
method sc ShortCircuits 'mixed(III)I'
has "mixed: the || part is not merged" "\| 1/0 1/1 4/5 8/2\$"
has "mixed: the test of c is not there" "\| 1/2 8/2\$"
for m in 'and2(II)I' 'orCompare(II)I'; do
    method sc ShortCircuits "$m"
    lacks "$m: an OR was made" ' 4/5'
done
echo "ShortCircuits: merged tests in or2, or3, orBooleans, orInLoop, mixed; and2 and orCompare kept; output as interpreted"

run scoff "$scopts;NSCEVAL" vj.ShortCircuits
method scoff ShortCircuits 'or2(II)I'
lacks "NSCEVAL: or2 was merged" ' 4/5'
has "NSCEVAL: or2 lost its first test" "\| 1/0 8/3\$"
echo "ShortCircuits with NSCEVAL: the tests stay apart; output as interpreted"

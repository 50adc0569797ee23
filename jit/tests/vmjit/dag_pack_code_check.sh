#!/usr/bin/env bash
# Slot packing of the DAG optimizer never lengthens a method, as objdump reads its code:
#   dag_pack_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP HOST_JAVA
# vj.DagPack runs under the default options (the DAG optimizer on) and again with NDOPT added,
# each with the code of its methods dumped; both print what the host's Java runtime prints.
# In advance (an n-body step) and dot (a dot product) every double temporary dies where the next
# is made: with the definition packed into the slot of the operand it reads last, the
# two-address forms need no copy, so the DAG's code moves no more words from one frame slot to
# another than the code without the DAG does (a load into a register stored at once elsewhere in
# the frame, or an x87 load of a frame double stored at once into another slot: two words), and
# has no more instructions (alignment fillers aside). A definition takes the slot of its first
# operand where that dies, so the second can stay an operand read from memory: dot's element
# b[i] multiplies straight from the array. In rows a row of a table (a reference) and the int
# read from it never share a slot: no register is stored into a frame slot and read back from it
# at once.
vm=$1 cp=$2 objdump=$3 java=$4
. "$(dirname "$0")/dump_lib.sh" dagpack
timeout -k 5 300 "$java" -cp "$cp" vj.DagPack >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
default='NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD'
run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='codegen{vj/DagPack}{*}' timeout -k 5 300 $vm -cp "$cp" vj.DagPack \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed: $(head -5 "$tmp/$1.err")"
    program_output "$tmp/$1.out" code | cmp -s - "$tmp/ref.out" ||
        { diff <(program_output "$tmp/$1.out" code) "$tmp/ref.out"; fail "$1: output differs from the host's"; }
}
# listing <tag> <method>: the method's instructions in $tmp/<tag>.<method>.s
listing() {
    code_listing "$tmp/$1.out" "{vj/DagPack}{$2(" "$tmp/$1.$2.listing"
    cut -f2 "$tmp/$1.$2.listing" >"$tmp/$1.$2.s"
}
# size <tag> <method>: its instructions but the alignment fillers
size() { grep -Evc '^(nop|lea ([a-z]+),\[\2(\+0x0)?\]$)' "$tmp/$1.$2.s"; }
# moves <tag> <method>: the words the method's code copies from one frame slot to another
moves() {
    awk '
        { cur = $0 }
        prev ~ /^mov [a-z]+,DWORD PTR \[esp(\+0x[0-9a-f]+)?\]$/ && cur ~ /^mov DWORD PTR \[esp(\+0x[0-9a-f]+)?\],[a-z]+$/ {
            split(prev, p, /[ ,]/); if (cur ~ ("," p[2] "$")) n++ }
        prev ~ /^fld QWORD PTR \[esp/ && cur ~ /^fstp QWORD PTR \[esp/ { n += 2 }
        { prev = cur }
        END { print n + 0 }' "$tmp/$1.$2.s"
}
run dag "$default"
run nodag "$default;NDOPT"
# Versioning adds a rare copy of a loop (with its checks) that the common path does not run: the
# lengths are compared with it off.
run dagflat "$default;NDOPT_VERSION"
for m in advance dot ints longs floats doubles rows; do
    grep -q "^---- code {vj/DagPack}{$m(" "$tmp/dag.out" || fail "dag: $m was not compiled"
done
for m in advance dot; do
    listing dag $m
    listing nodag $m
    with=$(moves dag $m) without=$(moves nodag $m)
    [ "$with" -le "$without" ] || fail "$m: $with words copied between frame slots with the DAG, $without without"
    echo "$m: $with words copied between frame slots with the DAG, $without without"
    listing dagflat $m
    with=$(size dagflat $m) without=$(size nodag $m)
    [ "$with" -le "$without" ] || fail "$m: $with instructions with the DAG, $without without"
    echo "$m: $with instructions with the DAG, $without without"
done
listing dag rows
# (a store of a register into a frame slot and, next, a load from that slot)
reloads=$(awk '{ cur = $0 }
    prev ~ /^mov DWORD PTR \[esp(\+0x[0-9a-f]+)?\],[a-z]+$/ && cur ~ /^mov [a-z]+,DWORD PTR \[esp(\+0x[0-9a-f]+)?\]$/ {
        split(prev, p, /[][]/); split(cur, c, /[][]/); if (p[2] == c[2]) n++ }
    { prev = cur } END { print n + 0 }' "$tmp/dag.rows.s")
[ "$reloads" = 0 ] || fail "rows: $reloads frame slots stored and read back at once: $(cat "$tmp/dag.rows.s")"
echo "rows: no register goes through a frame slot"
grep -Eq '^fmul QWORD PTR \[[a-z]+\+[a-z]+\*8\+0x8\]$' "$tmp/dag.dot.s" ||
    fail "dot: no multiplication by an element read from memory: $(cat "$tmp/dag.dot.s")"
echo "vj.DagPack: the DAG copies no more than NDOPT; output the host's"

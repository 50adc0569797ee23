#!/usr/bin/env bash
# Objects dissolved into locals, seen in the IR dumps of vj.Scalars:
#   fsescape_scalar_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS [KEPT]
# points: before the escape analysis the loop makes two points (two allocations, their fields
# stored and read); after it no allocation and no field access is left, the fields are new locals
# (the method's local count grows), and with "NQFSEA_SCALAR_REPLACE" the allocations stay and are
# marked for the frame instead. pairs: the two-element int array made each round is gone after
# the pass: no allocation, no element load or store, no length and no bounds check is left (its
# elements are two new locals); with "NQFSEA_SCALAR_REPLACE" the allocation stays. previous: the point kept from the round before is still read
# after the next one is made, so its site keeps its allocation and is not given a place in the
# frame. pristine: a reference array whose length is a constant held in a variable and whose element
# is read without a write (the read becomes a move of null), and a long array beside it, are gone
# after the pass. typed: three reference arrays (String[], Object[], Point[]) given null, a
# string constant, an object made there and any value into Object[]: after the pass no
# allocation, element access, element-class load or store check of them is left. mismatch:
# arrays whose stores may fail keep their allocations and store checks. floats: a float and a
# double array whose elements are read before any write are gone, the reads moves of zero from
# the constant table. Every run prints what the interpreter prints (the run a baseline entry
# kept in the folder KEPT, when given).
vm=$1 cp=$2 copt=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" fseasr
interpreted_output "$vm" "$cp" vj.Scalars "$tmp/int.out" "$kept"
run() { # run <name> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='phases(il){vj/Scalars}{p*};phases(il){vj/Scalars}{typed*};phases(il){vj/Scalars}{mismatch*};phases(il){vj/Scalars}{floats*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.Scalars >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "the run $1 failed"
    program_output "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# dump <run> <method> <pass>: the dump after the first run of that pass.
dump() { ir_dump "$tmp/$1.out" "{vj/Scalars}{$2}" "$3"; }
nlocals() { sed -n 's/.* nlocals=\([0-9]*\).*/\1/p' | head -1; }
run on "$copt"
run off "$copt;NQFSEA_SCALAR_REPLACE"
dump on 'points(I)I' dataflow_Q_nullcheck >"$tmp/before"
dump on 'points(I)I' dataflow_Q_fsescape >"$tmp/after"
dump off 'points(I)I' dataflow_Q_fsescape >"$tmp/kept"
[ -s "$tmp/before" ] && [ -s "$tmp/after" ] && [ -s "$tmp/kept" ] || fail "no dump around the escape analysis"
[ "$(grep -c ' NEW/' "$tmp/before")" -eq 2 ] || { cat "$tmp/before"; fail "two allocations expected before the pass"; }
grep -q 'GETFIELD' "$tmp/before" && grep -q 'PUTFIELD' "$tmp/before" || fail "field accesses expected before the pass"
grep -q -e ' NEW/' -e 'GETFIELD' -e 'PUTFIELD' -e 'NULLCHECK' "$tmp/after" && { cat "$tmp/after"; fail "an allocation, a field access or a null check of a point is left"; }
n0=$(nlocals <"$tmp/before") n1=$(nlocals <"$tmp/after")
[ "$n1" -eq $((n0 + 4)) ] || fail "the two points' fields should be 4 new locals: $n0 -> $n1"
[ "$(grep -c ' NEW/' "$tmp/kept")" -eq 2 ] || { cat "$tmp/kept"; fail "with the option off the allocations stay"; }
while read -r t2; do
    [ $((0x$t2 & 0x400)) -ne 0 ] || fail "with the option off the points are not marked for the frame"
done < <(grep ' NEW/' "$tmp/kept" | sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p')
dump on 'pairs(I)I' dataflow_Q_nullcheck >"$tmp/pbefore"
dump on 'pairs(I)I' dataflow_Q_fsescape >"$tmp/pafter"
dump off 'pairs(I)I' dataflow_Q_fsescape >"$tmp/pkept"
[ -s "$tmp/pbefore" ] && [ -s "$tmp/pafter" ] && [ -s "$tmp/pkept" ] || fail "pairs: no dump around the escape analysis"
[ "$(grep -c ' NEWARRAY/' "$tmp/pbefore")" -eq 1 ] || { cat "$tmp/pbefore"; fail "pairs: one array allocation expected before the pass"; }
grep -q ' IALOAD' "$tmp/pbefore" && grep -q ' IASTORE' "$tmp/pbefore" && grep -q ' SIZECHECK' "$tmp/pbefore" ||
    fail "pairs: element accesses and bounds checks expected before the pass"
grep -q -e ' NEWARRAY' -e ' IALOAD' -e ' IASTORE' -e ' ARRAYLENGTH' -e ' SIZECHECK' -e ' NULLCHECK' "$tmp/pafter" &&
    { cat "$tmp/pafter"; fail "pairs: an allocation, element access, length or check of the array is left"; }
n0=$(nlocals <"$tmp/pbefore") n1=$(nlocals <"$tmp/pafter")
[ "$n1" -eq $((n0 + 2)) ] || fail "pairs: the two elements should be 2 new locals: $n0 -> $n1"
[ "$(grep -c ' NEWARRAY/' "$tmp/pkept")" -eq 1 ] || { cat "$tmp/pkept"; fail "pairs: with the option off the allocation stays"; }
dump on 'pristine(I)I' dataflow_Q_nullcheck >"$tmp/bbefore"
dump on 'pristine(I)I' dataflow_Q_fsescape >"$tmp/bafter"
[ -s "$tmp/bbefore" ] && [ -s "$tmp/bafter" ] || fail "pristine: no dump around the escape analysis"
[ "$(grep -c -e ' ANEWARRAY/' -e ' NEWARRAY/' "$tmp/bbefore")" -eq 2 ] && grep -q ' AALOAD' "$tmp/bbefore" ||
    { cat "$tmp/bbefore"; fail "pristine: two array allocations and an element load expected before the pass"; }
grep -q -e 'NEWARRAY' -e ' AALOAD' -e ' LALOAD' -e ' ARRAYLENGTH' "$tmp/bafter" &&
    { cat "$tmp/bafter"; fail "pristine: an allocation, element load or length of the arrays is left"; }
dump on 'typed(I)I' dataflow_Q_nullcheck >"$tmp/tbefore"
dump on 'typed(I)I' dataflow_Q_fsescape >"$tmp/tafter"
[ -s "$tmp/tbefore" ] && [ -s "$tmp/tafter" ] || fail "typed: no dump around the escape analysis"
[ "$(grep -c ' ANEWARRAY/' "$tmp/tbefore")" -eq 3 ] && [ "$(grep -c ' ELEMCLASSLOAD' "$tmp/tbefore")" -ge 3 ] &&
    [ "$(grep -c ' AASTORE_INSTANCEOF' "$tmp/tbefore")" -ge 3 ] ||
    { cat "$tmp/tbefore"; fail "typed: three reference arrays and their store checks expected before the pass"; }
grep -q -e ' ANEWARRAY' -e ' AALOAD' -e ' AASTORE' -e ' ELEMCLASSLOAD' "$tmp/tafter" &&
    { cat "$tmp/tafter"; fail "typed: an allocation, element access, element-class load or store check of the arrays is left"; }
dump on 'mismatch(I)I' dataflow_Q_fsescape >"$tmp/mafter"
[ "$(grep -c ' ANEWARRAY/' "$tmp/mafter")" -eq 3 ] && [ "$(grep -c ' AASTORE_INSTANCEOF' "$tmp/mafter")" -ge 3 ] ||
    { cat "$tmp/mafter"; fail "mismatch: the arrays whose stores may fail should keep their allocations and checks"; }
dump on 'floats(I)Ljava/lang/String;' dataflow_Q_nullcheck >"$tmp/fbefore"
dump on 'floats(I)Ljava/lang/String;' dataflow_Q_fsescape >"$tmp/fafter"
[ -s "$tmp/fbefore" ] && [ -s "$tmp/fafter" ] || fail "floats: no dump around the escape analysis"
grep -q ' NEWARRAY/6 ' "$tmp/fbefore" && grep -q ' NEWARRAY/7 ' "$tmp/fbefore" && grep -q ' FALOAD' "$tmp/fbefore" &&
    grep -q ' DALOAD' "$tmp/fbefore" || { cat "$tmp/fbefore"; fail "floats: a float and a double array expected before the pass"; }
grep -q -e ' NEWARRAY/6 ' -e ' NEWARRAY/7 ' -e ' FALOAD' -e ' DALOAD' -e ' FASTORE' -e ' DASTORE' "$tmp/fafter" &&
    { cat "$tmp/fafter"; fail "floats: an allocation or element access of the arrays is left"; }
grep -q ' FMOVE F[0-9]* <- F#imm' "$tmp/fafter" && grep -q ' DMOVE D[0-9]* <- D#imm' "$tmp/fafter" ||
    { cat "$tmp/fafter"; fail "floats: the unwritten elements should read zero from the constant table"; }
prev=$(dump on 'previous(I)I' dataflow_Q_fsescape | grep ' NEW/') || fail "previous: the allocation is gone"
t2=$(sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' <<<"$prev")
[ $((0x${t2:-0} & 0x400)) -eq 0 ] || fail "previous: an object still in use shares its place in the frame: $prev"
echo "points: 2 allocations dissolved into 4 locals; pairs: the array into 2 locals; pristine: both arrays dissolved; typed: 3 reference arrays and their store checks dissolved; mismatch: kept; floats: both arrays dissolved; previous: kept on the heap"

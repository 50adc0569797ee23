#!/usr/bin/env bash
# What class flow does to the IR, seen in the dumps of cf.DumpShapes after the bytecode optimizer:
#   classflow_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS
# Under OPTIONS (class flow on, the other flow analyses declined through their DISABLE_*
# variables): castFresh keeps no checkcast (opc 50), instFresh no instanceof (opc 51), the array
# store of storeString (opc 41) has the mark 0x02000000 (no store check), and newInts makes its
# array with newarray (opc 80) instead of calling ExtendedSystem.newArray (opc 57) and keeps no
# checkcast. With DISABLE_CLASSFLOW=1 every one of them is as the front end made it. Both runs
# print what the interpreter prints.
set -u
vm=$1 cp=$2 opts=${3//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/cfdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2 DISABLE_TYPEFLOW=1 DISABLE_NULLCHECK=1 DISABLE_ARRAYCHECK=1
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" cf.DumpShapes >"$tmp/int.out" 2>/dev/null </dev/null
[ -s "$tmp/int.out" ] || fail "no interpreted output"
run() { # run <tag> [VAR=VALUE]
    # shellcheck disable=SC2086
    env ${2:-} LUMORA_COMPILEOPT="$opts" LUMORA_DEBUGOPT='bopt{cf/DumpShapes}{*}' \
        timeout -k 5 300 $vm -cp "$cp" cf.DumpShapes >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
dump() { # dump <tag> <method with signature>: the instruction lines of its dump
    awk -v h="---- IR {cf/DumpShapes}{$2} after the bytecode optimizer" \
        '$0 == h { p = 1; next } p && /^---- IR / { p = 0 } p && /^    \[/' "$tmp/$1.out" >"$tmp/$1.m"
    [ -s "$tmp/$1.m" ] || fail "$1: no dump of $2"
}
has() { grep -q " opc=$2 " "$tmp/$1.m"; }
# The attr word of the (only) array store of the dump.
store_attr() { sed -n 's/.* opc=41 attr=\([0-9a-f]*\) .*/\1/p' "$tmp/$1.m" | head -1; }

run on
dump on 'castFresh(I)I'
! has on 50 || fail "castFresh: the checkcast of the fresh A is left"
dump on 'instFresh(I)I'
! has on 51 || fail "instFresh: the instanceof of the fresh A is left"
dump on 'storeString([Ljava/lang/String;I)V'
a=$(store_attr on)
[ -n "$a" ] || fail "storeString: no array store"
(( (16#$a & 0x02000000) != 0 )) || fail "storeString: the store of a String into a String[] is not marked ($a)"
dump on 'newInts(I)I'
has on 80 || fail "newInts: no newarray"
! has on 57 || fail "newInts: ExtendedSystem.newArray is still called"
! has on 50 || fail "newInts: the checkcast of the new int[] is left"

run off DISABLE_CLASSFLOW=1
dump off 'castFresh(I)I'
has off 50 || fail "DISABLE_CLASSFLOW=1: castFresh has no checkcast"
dump off 'instFresh(I)I'
has off 51 || fail "DISABLE_CLASSFLOW=1: instFresh has no instanceof"
dump off 'storeString([Ljava/lang/String;I)V'
a=$(store_attr off)
(( (16#$a & 0x02000000) == 0 )) || fail "DISABLE_CLASSFLOW=1: the array store is marked ($a)"
dump off 'newInts(I)I'
has off 57 || fail "DISABLE_CLASSFLOW=1: newInts does not call ExtendedSystem.newArray"
echo "cf.DumpShapes: checkcast removed, instanceof folded, array store marked, newArray rewritten; none of it with DISABLE_CLASSFLOW=1; output as interpreted"

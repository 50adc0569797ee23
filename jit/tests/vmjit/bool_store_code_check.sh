#!/usr/bin/env bash
# The byte-element stores of vj.BoolStore (run by vj.BooleanStores) in the machine code objdump
# reads (debug option codegen prints each method's bytes):
#   bool_store_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# A boolean[] keeps the low bit of what bastore stores, a byte[] the low byte. A store whose array
# the compiler cannot name tests the element type in the array's flags byte first (test BYTE PTR
# [a+0x4],0x20; je over an and r,0x1). Under the default options the class flow names the arrays
# of the loops (parameters declared [B and [Z): a store into byte[] is a plain mov, one into
# boolean[] masks without the test, a constant into boolean[] is stored as its low bit (2, 3, -1,
# 256, 257, 1 as 0, 1, 1, 0, 1, 1), into byte[] as its low byte; an array left on the stack across
# a branch (zJoin) stays unnamed and tested. Under NALL the class flow is off: every store tests.
# Each run prints what the program prints interpreted (the run a baseline entry kept in the folder
# KEPT, when given).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" boolstorecode
methods='zVar bVar zLoop bLoop zObject zJoin zConsts bConsts'
dbg=
for m in $methods; do dbg="$dbg{vj/BoolStore}{$m}"; done
interpreted_output "$vm" "$cp" vj.BooleanStores "$tmp/int" "$kept" || fail "interpreted run"

# stores <options> <method>: one line per byte store of the method: "test" when the flags test
# comes before it, "and" when the value is masked, "plain" for neither (a flags test first wins).
stores() {
    code_listing "$tmp/$1.out" "{vj/BoolStore}{$2(" "$tmp/$1.$2.listing"
    cut -f2 "$tmp/$1.$2.listing" | awk '
        { ins[NR] = $0 }
        /^mov BYTE PTR \[/ {
            kind = "plain"
            for (k = NR - 1; k >= 1 && k >= NR - 4; k--) {
                if (ins[k] ~ /^test BYTE PTR \[e[a-z][a-z]\+0x4\],0x20$/) { kind = "test"; break }
                if (ins[k] ~ /^and e[a-z][a-z],0x1$/ && kind == "plain") kind = "and"
            }
            print kind
        }'
}

# expect <options> <method> <kind>: the method has byte stores, every one of that kind.
expect() {
    local got
    got=$(stores "$1" "$2" | sort -u | tr '\n' ' ')
    [ "$got" = "$3 " ] || fail "$1 $2: stores '$got', want every one '$3'"
}

for opts in NALL default; do
    copt=$opts
    [ "$opts" = default ] && copt='NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD'
    code_run "$opts" "$vm" "$cp" vj.BooleanStores "$copt" "$dbg" "$tmp/$opts.out" "$tmp/int"
done
for m in zVar bVar zLoop bLoop zObject zJoin; do
    expect NALL "$m" test
done
expect default bLoop plain
expect default zLoop and
expect default zJoin test
# immediates <method> <bytes>: the method's byte stores, in order, are immediates of these values.
immediates() {
    local got
    code_listing "$tmp/default.out" "{vj/BoolStore}{$1(" "$tmp/default.$1.listing"
    got=$(cut -f2 "$tmp/default.$1.listing" | sed -n 's/^mov BYTE PTR \[e[a-z][a-z]+0x[0-9a-f]*\],\(0x[0-9a-f]*\)$/\1/p' | tr '\n' ' ')
    [ "$got" = "$2 " ] || fail "default $1: byte immediates '$got', want '$2'"
    [ "$(stores default "$1" | sort -u)" = plain ] || fail "default $1: a byte store that is not a plain mov"
}
immediates zConsts '0x0 0x1 0x1 0x0 0x1 0x1'
immediates bConsts '0x2 0x3 0xff 0x0 0x1 0x1'
echo "byte stores: tested under NALL; plain into byte[], masked into boolean[] under the class flow"

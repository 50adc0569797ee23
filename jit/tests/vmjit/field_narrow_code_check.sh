#!/usr/bin/env bash
# The single field puts of vj.FieldNarrow (run by vj.FieldNarrows, whose main calls them often
# enough to be compiled on their own) in the machine code objdump reads (debug option codegen
# prints each method's bytes):
#   field_narrow_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# A put into a boolean, byte, char or short field stores the whole 32-bit slot of the value as the
# field's type has it. The narrowing instructions (movsx, movzx, and with 1, 0xff, 0xffff or a
# register) of each method, counted by hand from its bytecode:
#   putByteElement   1  the byte element's own sign extension; the put adds none
#   putCharField     0  a char field into a char static
#   putShortCast     1  i2s into a short field: the cast only
#   putConstant      0  -300 into a short field: the immediate 0xfffffed4
#   putByteVar       1  a parameter into a byte field
#   putCharVar       1  a parameter into a char field
#   putBooleanVar    1  a parameter into a boolean field: its low bit
#   putShortFromChar 2  a char element (zero-extended) into a short static: sign-extended again
# Every put stores a DWORD, none a byte or a word. Under the default options and under NALL; each
# run prints what the program prints interpreted (the run a baseline entry kept in KEPT, when
# given).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" fieldnarrowcode
shapes='putByteElement:1 putCharField:0 putShortCast:1 putConstant:0 putByteVar:1 putCharVar:1 putBooleanVar:1 putShortFromChar:2'
dbg=
for s in $shapes; do dbg="$dbg{vj/FieldNarrow}{${s%%:*}}"; done
interpreted_output "$vm" "$cp" vj.FieldNarrows "$tmp/int" "$kept" || fail "interpreted run"

for opts in default NALL; do
    copt=$opts
    [ "$opts" = default ] && copt='NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD'
    code_run "$opts" "$vm" "$cp" vj.FieldNarrows "$copt" "$dbg" "$tmp/$opts.out" "$tmp/int"
    for s in $shapes; do
        m=${s%%:*} want=${s#*:}
        code_listing "$tmp/$opts.out" "{vj/FieldNarrow}{$m(" "$tmp/$opts.$m"
        got=$(cut -f2 "$tmp/$opts.$m" | grep -cE '^(movsx|movzx) |^and e[a-z][a-z],(0x1|0xff|0xffff|e[a-z][a-z])$')
        [ "$got" = "$want" ] || { cut -f2 "$tmp/$opts.$m"; fail "$opts $m: $got narrowing instructions, want $want"; }
        cut -f2 "$tmp/$opts.$m" | grep -qE '^mov DWORD PTR (ds:0x[0-9a-f]+|\[e[a-z][a-z]\+0x[0-9a-f]+\]),' ||
            fail "$opts $m: no DWORD store into a field"
        ! cut -f2 "$tmp/$opts.$m" | grep -qE '^mov (BYTE|WORD) PTR ' || fail "$opts $m: a byte or word store"
    done
done
cut -f2 "$tmp/default.putConstant" | grep -qx 'mov DWORD PTR \[e[a-z][a-z]+0x[0-9a-f]*\],0xfffffed4' ||
    fail "default putConstant: -300 not stored as an immediate"
echo "field puts: narrowed once where the value may be wide, not again where it is narrow already"

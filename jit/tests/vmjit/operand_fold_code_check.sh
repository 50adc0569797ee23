#!/usr/bin/env bash
# A field read in place by the subtraction that consumes it, as objdump reads the code (debug
# option codegen prints each method's bytes):
#   operand_fold_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# vj.ThrowingOperands under the default options, x = 7 - a.n.f (int) and x = 7L - a.n.y (long)
# into a local x that holds another value before:
#   method            the subtraction reads the field in place
#   foldOutside*      yes: no try region
#   foldIgnored*      yes: the handler does not read x
#   foldRead*         no: the handler reads x, which the field read must come before
# In place is "sub r,DWORD PTR [base+d]" for int, and for long that and "sbb r,DWORD PTR [base+d]"
# (the high word). The program's output is the interpreted run's (KEPT/ThrowingOperands, checked
# against the reference runtime, when KEPT is given).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" operandfold
# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='codegen{vj/ThrowingOperands}{fold*}' timeout -k 5 500 $vm -cp "$cp" \
    vj.ThrowingOperands >"$tmp/out" 2>"$tmp/err" </dev/null || fail "compiled run: $(head -5 "$tmp/err")"
interpreted_output "$vm" "$cp" vj.ThrowingOperands "$tmp/int" "${kept:+$kept/ThrowingOperands}" || fail "interpreted run"
program_output "$tmp/out" code | cmp -s - "$tmp/int" || fail "output differs from the interpreter's"
# folds <method> <count>: the method's code has <count> subtractions of a field read in place.
folds() {
    code_listing "$tmp/out" "{vj/ThrowingOperands}{$1(" "$tmp/$1.listing"
    local n
    n=$(cut -f2 "$tmp/$1.listing" | grep -cE '^(sub|sbb) e(ax|bx|cx|dx|si|di|bp),DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)\+0x[0-9a-f]+\]$')
    [ "$n" = "$2" ] || fail "$1: $n subtractions read a field in place, not $2: $(cut -f2 "$tmp/$1.listing" | tr '\n' ';')"
    echo "$1: $n in place"
}
folds foldOutsideInt 1
folds foldIgnoredInt 1
folds foldReadInt 0
folds foldOutsideLong 2
folds foldIgnoredLong 2
folds foldReadLong 0

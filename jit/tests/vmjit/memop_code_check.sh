#!/usr/bin/env bash
# The machine code of compiled methods, as objdump reads it (debug option codegen prints each
# method's bytes):
#   memop_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# vj.LongFields under NALL: a long field, static or array element consumed by add, sub, and,
# or, xor or a compare is read in place, word by word, from the field's address: op lo, [m]
# then adc/sbb/op hi, [m+4], or cmp [m+4], hi and cmp [m], lo. A consumer that has no memory
# form (multiplication) loads the words into registers.
# vj.FloatFields under NALL: a float or double field, static or element applied second by an
# add, subtract, multiply or divide is its x87 instruction's memory operand (fadd dword [m],
# fdiv qword [m]); one applied first, or compared, is not. Each run prints what the program
# prints interpreted.
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" memopcode
# run <program>: its compiled run with the code of its methods dumped, against its interpreted run
# (the one a baseline entry kept in KEPT/<program>, when KEPT is given).
run() {
    interpreted_output "$vm" "$cp" "vj.$1" "$tmp/$1.int" "${kept:+$kept/$1}" || fail "$1: interpreted run"
    code_run "$1" "$vm" "$cp" "vj.$1" NALL "{vj/$1}{*}" "$tmp/$1.out" "$tmp/$1.int"
}
run LongFields
run FloatFields

# code <program> <method>: the method's instructions in Intel syntax, "mnemonic operands" a line,
# in $tmp/<method>.s.
code() {
    code_listing "$tmp/$1.out" "{vj/$1}{$2(" "$tmp/$2.listing"
    cut -f2 "$tmp/$2.listing" >"$tmp/$2.s"
}
# pair <method> <low op> <high op> <memory>: a line "<low op> R,DWORD PTR [<memory>+D]" followed
# by "<high op> R,DWORD PTR [<memory>+D+4]" (memory a base register pattern or ds: for a static).
pair() {
    awk -v lo="$2" -v hi="$3" -v mem="$4" '
        function disp(s,   h, v, i) {
            if (!match(s, /0x[0-9a-f]+\]?$/)) return 0
            h = substr(s, RSTART + 2, RLENGTH - 2); sub(/\]$/, "", h)
            for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
            return v
        }
        function where(s) { sub(/.*PTR /, "", s); sub(/\+0x[0-9a-f]+\]$/, "]", s); sub(/0x[0-9a-f]+$/, "", s); return s }
        { ops = substr($0, length($1) + 2) }
        prev != "" && $1 == hi && ops ~ "DWORD PTR " mem {
            if (where(ops) == where(prev) && disp(ops) == disp(prev) + 4) found = 1
        }
        { prev = ($1 == lo && ops ~ "^e(ax|bx|cx|dx|si|di|bp),DWORD PTR " mem) ? ops : "" }
        END { exit !found }' "$tmp/$1.s" || fail "$1: no $2 r,[$4+d] then $3 r,[$4+d+4]: $(tr '\n' ';' <"$tmp/$1.s")"
    echo "$1: $2/$3 in place"
}
for m in addField subField logic statics element cmpField mulField; do code LongFields $m; done
pair addField add adc '\[e(ax|bx|cx|dx|si|di|bp)\+'
pair subField sub sbb '\[e(ax|bx|cx|dx|si|di|bp)\+'
pair logic and and '\[e(ax|bx|cx|dx|si|di|bp)\+'
pair logic xor xor '\[e(ax|bx|cx|dx|si|di|bp)\+'
pair logic or or '\[e(ax|bx|cx|dx|si|di|bp)\+'
pair statics add adc 'ds:'
pair statics and and 'ds:'
pair element add adc '\[e(ax|bx|cx|dx|si|di|bp)\+e(ax|bx|cx|dx|si|di|bp)\*8\+'
# A compare reads the high word in place first, then the low word.
grep -q -E '^cmp DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)\+0xc\],e(ax|bx|cx|dx|si|di|bp)$' "$tmp/cmpField.s" &&
    grep -q -E '^cmp DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)\+0x8\],e(ax|bx|cx|dx|si|di|bp)$' "$tmp/cmpField.s" ||
    fail "cmpField: no cmp [m+4], r and cmp [m], r"
echo "cmpField: cmp in place"
# No memory form for a multiplication: the field comes into registers.
grep -q -E '^mov e(ax|bx|cx|dx|si|di|bp),DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)\+0x8\]$' "$tmp/mulField.s" ||
    fail "mulField: the field is not loaded into a register"
grep -q -E '^(add|adc|sub|sbb|and|or|xor) e(ax|bx|cx|dx|si|di|bp),DWORD PTR \[e(ax|bx|cx|dx|si|di|bp)\+0x[0-9a-f]+\]$' "$tmp/mulField.s" &&
    fail "mulField: an operation reads the field in place"
echo "mulField: loaded into registers"

# inplace <method> <instruction pattern>: a line of the method matches.
inplace() {
    grep -q -E "^$2\$" "$tmp/$1.s" || fail "$1: no $2: $(tr '\n' ';' <"$tmp/$1.s")"
    echo "$1: ${2%% *} in place"
}
for m in addF divF addD subD divD staticsD staticsF elementD elementF firstF cmpD; do code FloatFields $m; done
field='\[e(ax|bx|cx|dx|si|di|bp)\+0x[0-9a-f]+\]'
element='\[e(ax|bx|cx|dx|si|di|bp)\+e(ax|bx|cx|dx|si|di|bp)\*[48]\+0x8\]'
inplace addF "fadd DWORD PTR $field"
inplace divF "fdiv DWORD PTR $field"
inplace addD "fadd QWORD PTR $field"
inplace subD "fsub QWORD PTR $field"
inplace divD "fdiv QWORD PTR $field"
inplace staticsD "fsub QWORD PTR ds:0x[0-9a-f]+"
inplace staticsD "fmul QWORD PTR ds:0x[0-9a-f]+"
inplace staticsF "fdiv DWORD PTR ds:0x[0-9a-f]+"
inplace elementD "fmul QWORD PTR $element"
inplace elementF "fdiv DWORD PTR $element"
# Applied first or compared: loaded (fld) from the frame slot its load filled. (Only the code
# before the padding: what follows it is data, which objdump decodes as whatever it resembles.)
for m in firstF cmpD; do
    sed '/^int3$/,$d' "$tmp/$m.s" | grep -q -E "^f(add|sub|subr|mul|div|divr|com|comp) (DWORD|QWORD) PTR $field\$" &&
        fail "$m: a field read in place"
    echo "$m: not in place"
done
echo "vj.LongFields, vj.FloatFields: folded forms as expected, outputs the interpreter's"

#!/usr/bin/env bash
# The machine code of compiled methods, as objdump reads it (debug option codegen prints each
# method's bytes):
#   memop_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP
# vj.LongFields under NALL: a long field, static or array element consumed by add, sub, and,
# or, xor or a compare is read in place, word by word, from the field's address: op lo, [m]
# then adc/sbb/op hi, [m+4], or cmp [m+4], hi and cmp [m], lo. A consumer that has no memory
# form (multiplication) loads the words into registers. The run prints what the program prints
# interpreted.
set -u
vm=$1 cp=$2 objdump=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/memopcode.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
main=vj.LongFields
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT=NALL LUMORA_DEBUGOPT="codegen{vj/LongFields}{*}" timeout -k 5 500 $vm -cp "$cp" $main \
    >"$tmp/jit.out" 2>"$tmp/jit.err" </dev/null || fail "compiled run: $(head -5 "$tmp/jit.err")"
# shellcheck disable=SC2086
timeout -k 5 500 $vm -Djava.compiler=NONE -cp "$cp" $main >"$tmp/int.out" 2>/dev/null </dev/null ||
    fail "interpreted run"
grep -v -e '^---- code ' -e '^[0-9a-f][0-9a-f] ' -e '^[0-9a-f][0-9a-f]$' "$tmp/jit.out" | cmp -s - "$tmp/int.out" ||
    fail "output differs from the interpreter's"

# code <method>: the method's instructions in Intel syntax, "mnemonic operands" a line.
code() {
    awk -v pat="{vj/LongFields}{$1(" '/^---- code /{f = index($0, pat) > 0; n += f; next} f' "$tmp/jit.out" |
        perl -ne 'print pack("H*", join("", split))' >"$tmp/$1.bin"
    [ -s "$tmp/$1.bin" ] || fail "no code dumped for $1"
    "$objdump" -D -b binary -mi386 -M intel "$tmp/$1.bin" |
        awk -F'\t' 'NF >= 3 { gsub(/ +/, " ", $3); print $3 }' >"$tmp/$1.s"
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
        { prev = ($1 == lo && ops ~ "^e[a-ds][xip],DWORD PTR " mem) ? ops : "" }
        END { exit !found }' "$tmp/$1.s" || fail "$1: no $2 r,[$4+d] then $3 r,[$4+d+4]: $(tr '\n' ';' <"$tmp/$1.s")"
    echo "$1: $2/$3 in place"
}
for m in addField subField logic statics element cmpField mulField; do code $m; done
pair addField add adc '\[e[a-ds][xip]\+'
pair subField sub sbb '\[e[a-ds][xip]\+'
pair logic and and '\[e[a-ds][xip]\+'
pair logic xor xor '\[e[a-ds][xip]\+'
pair logic or or '\[e[a-ds][xip]\+'
pair statics add adc 'ds:'
pair statics and and 'ds:'
pair element add adc '\[e[a-ds][xip]\+e[a-ds][xip]\*8\+'
# A compare reads the high word in place first, then the low word.
grep -q -E '^cmp DWORD PTR \[e[a-ds][xip]\+0xc\],e[a-ds][xip]$' "$tmp/cmpField.s" &&
    grep -q -E '^cmp DWORD PTR \[e[a-ds][xip]\+0x8\],e[a-ds][xip]$' "$tmp/cmpField.s" ||
    fail "cmpField: no cmp [m+4], r and cmp [m], r"
echo "cmpField: cmp in place"
# No memory form for a multiplication: the field comes into registers.
grep -q -E '^mov e[a-ds][xip],DWORD PTR \[e[a-ds][xip]\+0x8\]$' "$tmp/mulField.s" ||
    fail "mulField: the field is not loaded into a register"
grep -q -E '^(add|adc|sub|sbb|and|or|xor) e[a-ds][xip],DWORD PTR \[e[a-ds][xip]\+0x[0-9a-f]+\]$' "$tmp/mulField.s" &&
    fail "mulField: an operation reads the field in place"
echo "mulField: loaded into registers"
echo "vj.LongFields: folded forms as expected, output the interpreter's"

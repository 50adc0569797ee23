#!/usr/bin/env bash
# The x87 precision of compiled methods, as objdump reads it (debug option codegen prints each
# method's bytes):
#   x87_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# vj.FloatPrecision under NALL: float-only, strictfp and mixed float/double methods all load the
# run time's double-precision control word, and only it (24 bits would round a subnormal float
# result twice; 53 bits cannot change a float result that its store rounds again).
# vj.FloatWord under NALL: a method with float arithmetic saves the caller's control word once
# where it is entered and loads the method's word then, after each call and at each handler head,
# and only there; the caller's word goes back before each call and each return (counts worked out
# by hand from the source). vj.TransferWideSlots: a loop entered from the interpreter saves the
# caller's word at its transfer entry too. vj.FloatCalls with transfers on: fields and elements
# are read by x87 loads, a result is loaded once for its return. vj.FloatLoops under the default
# options: loops keep their values in x87 registers. vj.ExactResults under the default options:
# exact results without rounding stores, int divisions without the words no one reads.
# The programs print what they print interpreted (FloatLoops what the reference runtime printed).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" x87code
# run <program>: its compiled run with the code of its methods dumped, against its interpreted run
# (the one a baseline entry kept in KEPT/<program>, when KEPT is given).
run() {
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT=${COPT-NALL} LUMORA_DEBUGOPT="codegen{vj/$1}{*}" timeout -k 5 500 $vm -cp "$cp" vj.$1 \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: compiled run: $(head -5 "$tmp/$1.err")"
    interpreted_output "$vm" "$cp" "vj.$1" "$tmp/$1.int" "${kept:+$kept/$1}" || fail "$1: interpreted run"
    program_output "$tmp/$1.out" code | cmp -s - "$tmp/$1.int" ||
        fail "$1: output differs from the interpreter's"
}
run FloatPrecision
# code <method> [program]: its instructions, "mnemonic operands" a line, in $tmp/<method>.s.
code() {
    code_listing "$tmp/${2:-FloatPrecision}.out" "{vj/${2:-FloatPrecision}}{$1(" "$tmp/$1.listing"
    cut -f2 "$tmp/$1.listing" >"$tmp/$1.s"
}
# words <method>: the distinct addresses of its fldcw loads from a fixed address, in decimal.
words() {
    sed -n 's/^fldcw WORD PTR ds:0x\([0-9a-f]*\)$/\1/p' "$tmp/$1.s" | sort -u |
        while read -r h; do echo $((16#$h)); done
}
code mixed FloatPrecision
double=$(words mixed)
[ "$(echo "$double" | wc -w)" = 1 ] || fail "mixed: fldcw addresses '$double', wants one"
for m in madd quot poly grow cancel sum neg tiny tinyQuot narrowed; do
    code $m FloatPrecision
    w=$(words $m)
    [ "$w" = "$double" ] || fail "$m: fldcw addresses '$w', wants only $double (double precision)"
    echo "$m: double precision"
done
echo "vj.FloatPrecision: precisions as expected, output the interpreter's"
# vj.FloatStores under the default options (the quadruple optimizer records each value's use): a
# result whose one use, past other float operations, is an element store or a narrowing is
# stored into its local's slot and not loaded again (the store rounds it); the output is the
# interpreter's. A result that a float operation uses next is rounded by its store and reloaded
# at once: fstore's w (w / c) and dstore's w (w * c), one each; every other float result of
# fstore and double result of dstore, and dnarrow's double product, are stored only (dnarrow's
# float values are rounded where a float operation uses them next).
COPT= run FloatStores
for entry in fstore:DWORD:1 dstore:QWORD:1 dnarrow:QWORD:0; do
    m=${entry%%:*} rest=${entry#*:} size=${rest%%:*} want=${rest#*:}
    code $m FloatStores
    grep -q "^fstp $size PTR" "$tmp/$m.s" || fail "$m: no $size store: $(cat "$tmp/$m.s")"
    pairs=$(awk -v size="$size" '$0 ~ "^fstp " size " PTR " { s = $0; sub(/^fstp/, "fld", s); next_is = s; next }
                 next_is != "" && $0 == next_is { n++ } { next_is = "" } END { print n + 0 }' "$tmp/$m.s")
    [ "$pairs" = "$want" ] || fail "$m: $pairs $size stores into a slot reloaded at once, wants $want: $(cat "$tmp/$m.s")"
    echo "$m: $want reload(s) after the $size rounding stores"
done
# A result whose one use is a store of it right after it into a field, static or element of its
# own type goes from the x87 stack into that store, which rounds it to the bits a rounding store
# into a frame slot and a reload would give: no store into a frame slot at all. One used again
# after its store (dagain, then returned) or widened before it (fwiden, a float stored into a
# double element) is rounded by a store into its slot and reloaded at once, one pair each.
for entry in dfield:QWORD:0 dstatic:QWORD:0 delem:QWORD:0 ffield:DWORD:0 fstatic:DWORD:0 felem:DWORD:0 \
             dagain:QWORD:1 fwiden:DWORD:1; do
    m=${entry%%:*} rest=${entry#*:} size=${rest%%:*} want=${rest#*:}
    code $m FloatStores
    grep -E "^fstp? [DQ]WORD PTR " "$tmp/$m.s" | grep -vq "\[esp" || fail "$m: no store into memory: $(cat "$tmp/$m.s")"
    slots=$(grep -c "^fstp $size PTR \[esp" "$tmp/$m.s")
    pairs=$(awk -v size="$size" '$0 ~ "^fstp " size " PTR \\[esp" { s = $0; sub(/^fstp/, "fld", s); next_is = s; next }
                 next_is != "" && $0 == next_is { n++ } { next_is = "" } END { print n + 0 }' "$tmp/$m.s")
    [ "$slots $pairs" = "$want $want" ] ||
        fail "$m: $slots $size stores into a frame slot, $pairs reloaded at once, wants $want: $(cat "$tmp/$m.s")"
    echo "$m: $want rounding pair(s) before its store"
done
echo "vj.FloatStores: results stored without a reload, output the interpreter's"
# vj.ExactResults under the default options: a result that is a double as the x87 computes it
# takes no rounding store into its slot and reload: the square root of a double (root), an int
# as a double (widened), a constant from 2^-991 to the largest double divided by an int as a
# double (reciprocal, bigQuotient); one whose value may leave the normal range keeps its pair
# (tinyQuotient's quotient, product's first product). An int division by a constant leaves the
# x87 stack as it is (half, seventh: no pop) and computes only the word that is read after it
# (half: no remainder, whose sign correction compares with 0x7fffffff; eighth: no quotient,
# whose rounding towards zero ends in an arithmetic shift). The constant 1.0 of reciprocal is read
# from the method's data table by the division, not pushed (no fld1). The output is the
# interpreter's.
COPT= run ExactResults
# after <method> <mnemonic regex>: the instruction after the first one matching, and the one after that
after() { awk -v re="$2" 'hit == 1 { a = $0; hit = 2; next } hit == 2 { print a "|" $0; exit } $0 ~ re { hit = 1 }' "$tmp/$1.s"; }
for entry in 'root:^fsqrt$:0' 'widened:^fild DWORD:0' 'reciprocal:^fdivr?p? :0' 'bigQuotient:^fdivr?p? :0' \
             'tinyQuotient:^fdivr?p? :1' 'product:^fmul :1'; do
    m=${entry%%:*} rest=${entry#*:} re=${rest%:*} want=${rest##*:}
    code $m ExactResults
    next=$(after $m "$re")
    [ -n "$next" ] || fail "$m: no instruction matching $re: $(cat "$tmp/$m.s")"
    st=${next%%|*} ld=${next#*|}
    pair=0
    if [[ $st =~ ^fstp\ QWORD\ PTR\ \[esp ]] && [ "$ld" = "${st/fstp/fld}" ]; then pair=1; fi
    [ $pair = "$want" ] || fail "$m: after $re '$next', wants $want rounding pair: $(cat "$tmp/$m.s")"
    [ "$want" = 1 ] || ! [[ $st =~ ^fstp?\ QWORD\ PTR\ \[esp ]] || fail "$m: $st stores the result: $(cat "$tmp/$m.s")"
    echo "$m: $want rounding pair(s) after its result"
done
for entry in 'half:^cmp e[a-z]+,0x7fffffff$' 'eighth:^sar ' 'half:^fstp st\(0\)$' 'seventh:^fstp st\(0\)$' \
             'reciprocal:^fld1$'; do
    m=${entry%%:*} re=${entry#*:}
    code $m ExactResults
    ! grep -Eq "$re" "$tmp/$m.s" || fail "$m: an instruction matching $re: $(cat "$tmp/$m.s")"
    echo "$m: nothing matching $re"
done
echo "vj.ExactResults: exact results without rounding stores, divisions without dead words, output the interpreter's"
# vj.FloatLoops under the default options: float and double values stay in x87 registers from
# one turn of a loop to the next. Between each loop's label and its conditional backward jump
# (a versioned loop has two: the copy without checks and the rare one with them; an unconditional
# backward jump may be a join's, not a loop's) of the sums of squares (double, float), the dot product
# and the scalar recurrence, no integer mov touches a frame slot (no value goes word by word
# through an integer register), no fstp st(0) drops a value and every store into a frame slot
# is a result's rounding, loaded again at once (no value leaves the stack); the output is the
# reference runtime printed, kept in expect/FloatLoops.out. The method magnitudes keeps its call
# of Math.abs (NMI_MATHCALL for it alone), which copies the value word by word.
LUMORA_COMPILEOPT="NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD;NMI_MATHCALL{vj/FloatLoops}{magnitudes*}" \
    LUMORA_DEBUGOPT="codegen{vj/FloatLoops}{*}" timeout -k 5 500 $vm -cp "$cp" vj.FloatLoops \
    >"$tmp/FloatLoops.out" 2>"$tmp/FloatLoops.err" </dev/null || fail "FloatLoops: compiled run: $(head -5 "$tmp/FloatLoops.err")"
program_output "$tmp/FloatLoops.out" code | cmp -s - "$(dirname "$0")/expect/FloatLoops.out" ||
    fail "FloatLoops: output differs from the reference runtime's"
for m in sumSq sumSqF dot recurrence; do
    code $m FloatLoops
    loop=$(awk -F'\t' 'function hex(s,    i, n) { sub(/^0x/, "", s); n = 0
                                                for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
                                                return n }
                        $2 ~ /^j[a-z]* 0x[0-9a-f]+$/ && $2 !~ /^jmp / { split($2, w, " "); t = hex(w[2]); a = hex($1)
                                                       if (t < a) { n++; from[n] = t; to[n] = a } }
                        { addr[NR] = hex($1); text[NR] = $2 }
                        END { for (i = 1; i <= NR; i++)
                                  for (k = 1; k <= n; k++)
                                      if (addr[i] >= from[k] && addr[i] <= to[k]) { print text[i]; break } }' \
        "$tmp/$m.listing")
    [ -n "$loop" ] || fail "$m: no loop found: $(cat "$tmp/$m.s")"
    bad=$(echo "$loop" | grep -E '^mov .*PTR \[esp|^fstp st\(0\)$' | head -3)
    [ -z "$bad" ] || fail "$m: in the loop '$bad': $loop"
    # every store into a frame slot is a result's rounding, the value loaded again at once
    spilled=$(echo "$loop" | awk '/^fstp [DQ]WORD PTR \[esp/ { s = $0; sub(/^fstp/, "fld", s); want = s; at = $0; next }
                                  want != "" && $0 != want { print at } { want = "" }' | head -3)
    [ -z "$spilled" ] || fail "$m: in the loop '$spilled' stores a value that leaves the x87 stack: $loop"
    echo "$m: the loop keeps its values in x87 registers"
done
echo "vj.FloatLoops: loops without integer copies of floating words or pops, output the reference runtime's"
# control <program> <method> <saves> <method words> <caller words>: the counts of fnstcw into the
# frame, of fldcw from the run time's word and of fldcw from the frame in the method's code.
control() {
    code "$2" "$1"
    local saves words restores
    saves=$(grep -c '^fnstcw WORD PTR \[esp' "$tmp/$2.s")
    words=$(grep -c '^fldcw WORD PTR ds:0x' "$tmp/$2.s")
    restores=$(grep -c '^fldcw WORD PTR \[esp' "$tmp/$2.s")
    [ "$saves $words $restores" = "$3 $4 $5" ] ||
        fail "$2: $saves saves, $words method-word loads, $restores caller-word loads; wants $3 $4 $5: $(cat "$tmp/$2.s")"
    [ "$(grep -c '^fldcw\|^fnstcw' "$tmp/$2.s")" = $(($3 + $4 + $5)) ] || fail "$2: another control-word access"
    echo "$2: control word saved $3, method's loaded $4, caller's loaded $5"
}
run FloatWord
# loopSum: no call, one return: the loop loads no word.
control FloatWord loopSum 1 1 1
# withCalls: one call in its loop (Math.sqrt is inline), one return.
control FloatWord withCalls 1 2 2
# library: two calls (Math.sqrt and Math.abs inline), one return.
control FloatWord library 1 3 3
# through: one call, one return; catcher: one call, one handler, two returns.
control FloatWord through 1 2 2
control FloatWord catcher 1 3 3
# caughtInLoop: one call and one handler in its loop, one return.
control FloatWord caughtInLoop 1 3 2
echo "vj.FloatWord: the control word set once per entry, around calls and at handlers"
tw=TransferWideSlots
# shellcheck disable=SC2086
VARDEN_TRANSFER_THRESHOLD=100 LUMORA_COMPILEOPT="NALL;NMMI2JIT{none}{none}" LUMORA_DEBUGOPT="codegen{vj/$tw}{*}" \
    timeout -k 5 500 $vm -cp "$cp" vj.$tw >"$tmp/$tw.out" 2>"$tmp/$tw.err" </dev/null ||
    fail "$tw: compiled run: $(head -5 "$tmp/$tw.err")"
# shellcheck disable=SC2086
timeout -k 5 500 $vm -Djava.compiler=NONE -cp "$cp" vj.$tw >"$tmp/$tw.int" 2>/dev/null </dev/null || fail "$tw: interpreted run"
grep -v -e '^---- code ' -e '^[0-9a-f][0-9a-f] ' -e '^[0-9a-f][0-9a-f]$' "$tmp/$tw.out" | cmp -s - "$tmp/$tw.int" ||
    fail "$tw: output differs from the interpreter's"
# doubleAfterReference: entered by its prolog and by the transfer of its loop; one call (the
# interpreted report) and two returns.
control $tw doubleAfterReference 2 3 3
echo "vj.$tw: the control word saved at the transfer entry too"
# vj.FloatCalls under NALL with loops going on in compiled code after two backward jumps (main's
# and acrossLoop's): a float or double value that only moves keeps its bits, a signalling NaN
# too or made quiet (the program checks that contract itself). A field or element value is read
# by an x87 load, never word by word through an integer register (moveThroughMemory); a method
# returning one loads it once, for the return on the x87 stack.
fc=FloatCalls
# shellcheck disable=SC2086
VARDEN_TRANSFER_THRESHOLD=2 LUMORA_COMPILEOPT="NALL;NMMI2JIT{none}{none};SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT="codegen{vj/$fc}{*}" timeout -k 5 500 $vm -cp "$cp" vj.$fc >"$tmp/$fc.out" 2>"$tmp/$fc.err" </dev/null ||
    fail "$fc: compiled run: $(head -5 "$tmp/$fc.err")"
interpreted_output "$vm" "$cp" "vj.$fc" "$tmp/$fc.int" "${kept:+$kept/$fc}" || fail "$fc: interpreted run"
program_output "$tmp/$fc.out" code | cmp -s - "$tmp/$fc.int" || fail "$fc: output differs from the interpreter's"
code moveThroughMemory $fc
n=$(grep -E -c '^mov e[a-z]+,DWORD PTR (ds:0x|\[e(ax|bx|cx|dx|si|di|bp)(\+e[a-z]+\*[48])?\+0x[1-9a-f])' "$tmp/moveThroughMemory.s")
[ "$n" = 0 ] || fail "moveThroughMemory: $n field or element words read through integer registers: $(cat "$tmp/moveThroughMemory.s")"
[ "$(grep -c '^fld [DQ]WORD PTR \(ds:\|\[e[a-z]*+\)' "$tmp/moveThroughMemory.s")" -ge 2 ] ||
    fail "moveThroughMemory: fields and elements not read by x87 loads: $(cat "$tmp/moveThroughMemory.s")"
echo "moveThroughMemory: fields and elements read by x87 loads"
for entry in fid:DWORD pickD:QWORD; do
    m=${entry%%:*} size=${entry#*:}
    code $m $fc
    x87=$(grep '^f' "$tmp/$m.s")
    [[ $x87 =~ ^fld\ $size\ PTR\ \[esp(\+0x[0-9a-f]+)?\]$ ]] || fail "$m: x87 instructions '$x87', wants only the result's fld $size"
    echo "$m: the result's load alone"
done
code main $fc
[ "$(grep -c '^fstp' "$tmp/main.s")" -gt 0 ] || fail "main: no store of a call's result"
echo "vj.$fc: moved values keep their bits (a signalling NaN may turn quiet); fields and elements go through the x87"

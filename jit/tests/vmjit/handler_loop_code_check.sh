#!/usr/bin/env bash
# Loops that keep their locals in registers, as objdump reads them (debug option codegen prints
# each method's bytes):
#   handler_loop_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# vj.HandlerLoops under the default options: copyAfterTry makes its call inside a try region and
# then copies an array in a loop outside it; copyPlain makes the same call without the region.
# The loop of each is the run of instructions from the target of the last backward conditional
# jump up to that jump: copyAfterTry's stores into no frame slot (a local kept in a register is
# not written through outside the region) and has as many instructions as copyPlain's (the same
# straight run of each trip but for the thread-switch call, not taken). The handlers of
# the program's other methods read locals their loops change; its output is the one the kept
# interpreted run (KEPT, checked against the reference runtime) holds.
# vj.CopyLoops under the default options: each loop around an in-line System.arraycopy keeps a
# value in EBP, which the copy leaves alone in each of its forms (and EBX too in its special form,
# constant positions in different int arrays: special): the loop neither stores such a register
# into a frame slot nor loads it from one. Its output is the interpreted run's (KEPT/../CopyLoops
# when KEPT is given).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" handlerloop
# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='codegen{vj/HandlerLoops}{copy*}' timeout -k 5 500 $vm -cp "$cp" \
    vj.HandlerLoops >"$tmp/out" 2>"$tmp/err" </dev/null || fail "compiled run: $(head -5 "$tmp/err")"
interpreted_output "$vm" "$cp" vj.HandlerLoops "$tmp/int" "$kept" || fail "interpreted run"
program_output "$tmp/out" code | cmp -s - "$tmp/int" || fail "output differs from the interpreter's"
# loop <method> [program]: the instructions of its loop, "mnemonic operands" a line, in
# $tmp/<method>.loop.
loop() {
    code_listing "$tmp/${2:-out}" "{vj/${2:-HandlerLoops}}{$1(" "$tmp/$1.listing"
    awk -F'\t' 'function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        { a[NR] = hex($1); ins[NR] = $2; n = NR }
        $2 ~ /^j(l|le|g|ge|b|be|a|ae|e|ne) 0x[0-9a-f]+$/ { t = $2; sub(/.* 0x/, "", t); if (hex(t) < a[NR]) { head = hex(t); back = NR } }
        END { if (!back) exit 1; for (i = 1; i <= back; i++) if (a[i] >= head) print ins[i] }' \
        "$tmp/$1.listing" >"$tmp/$1.loop" || fail "$1: no backward branch: $(cut -f2 "$tmp/$1.listing" | tr '\n' ';')"
}
loop copyAfterTry
loop copyPlain
stores=$(grep -c '^mov DWORD PTR \[e[sb]p\(+0x[0-9a-f]*\)\?\],' "$tmp/copyAfterTry.loop")
[ "$stores" = 0 ] || fail "copyAfterTry: $stores stores into frame slots in its loop: $(tr '\n' ';' <"$tmp/copyAfterTry.loop")"
with=$(wc -l <"$tmp/copyAfterTry.loop") without=$(wc -l <"$tmp/copyPlain.loop")
[ "$with" = "$without" ] ||
    fail "copyAfterTry's loop has $with instructions, copyPlain's $without: $(tr '\n' ';' <"$tmp/copyAfterTry.loop")"
echo "vj.HandlerLoops: the loop after a try region has no frame store and $with instructions, as without the region; output the interpreter's"

# shellcheck disable=SC2086 # the emulator and the runner are separate words
env -u LUMORA_COMPILEOPT LUMORA_DEBUGOPT='codegen{vj/CopyLoops}{*}' timeout -k 5 500 $vm -cp "$cp" \
    vj.CopyLoops >"$tmp/CopyLoops" 2>"$tmp/err" </dev/null || fail "CopyLoops: compiled run: $(head -5 "$tmp/err")"
interpreted_output "$vm" "$cp" vj.CopyLoops "$tmp/CopyLoops.int" "${kept:+$kept/../CopyLoops}" ||
    fail "CopyLoops: interpreted run"
program_output "$tmp/CopyLoops" code | cmp -s - "$tmp/CopyLoops.int" || fail "CopyLoops: output differs from the interpreter's"
# kept <method> <register>...: the loop uses each register and never moves it to or from the frame.
kept() {
    local m=$1 r
    shift
    loop "$m" CopyLoops
    grep -q 'rep movs' "$tmp/$m.loop" || fail "$m: no in-line copy in the loop: $(tr '\n' ';' <"$tmp/$m.loop")"
    for r in "$@"; do
        grep -q -w "$r" "$tmp/$m.loop" || fail "$m: the loop does not use $r: $(tr '\n' ';' <"$tmp/$m.loop")"
        grep -q -E "^mov (DWORD PTR \[esp[^]]*\],$r|$r,DWORD PTR \[esp[^]]*\])\$" "$tmp/$m.loop" &&
            fail "$m: $r goes through the frame around the copy: $(tr '\n' ';' <"$tmp/$m.loop")"
    done
    echo "CopyLoops.$m: $* kept in registers across the copy"
}
kept general ebp
kept special ebp ebx
kept bytes ebp
kept overlap ebp
echo "vj.CopyLoops: output the interpreter's"

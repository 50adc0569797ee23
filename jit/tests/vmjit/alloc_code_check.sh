#!/usr/bin/env bash
# The allocation sites of compiled code as objdump reads them (debug option codegen prints each
# method's bytes):
#   alloc_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP [KEPT]
# vj.Trees.held under NALL with in-line allocation on (NINLINENEW given again for no method): its
# objects and its long[3] (constant sizes below the cache's limit) each call the collector's cache
# allocator (call through its link vector) followed by add esp, 16; test eax, eax; je to a stub
# placed after the method's last ret. Each stub calls the run time's helper once and jumps back to
# the instruction behind its je: the in-line path has no helper call. Arrays whose length is a
# local (under NALL even a constant one) keep their in-line fallback.
# The program prints what it prints interpreted (the run a baseline entry kept in the folder KEPT,
# when given).
vm=$1 cp=$2 objdump=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" alloccode
copt='NALL;NINLINENEW{none}{none}'
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT=$copt LUMORA_DEBUGOPT='codegen{vj/Trees}{held}' timeout -k 5 500 $vm -cp "$cp" vj.Trees \
    >"$tmp/out" 2>"$tmp/err" </dev/null || fail "compiled run: $(head -5 "$tmp/err")"
interpreted_output "$vm" "$cp" vj.Trees "$tmp/int" "$kept" || fail "interpreted run"
program_output "$tmp/out" code | cmp -s - "$tmp/int" || fail "output differs from the interpreter's"
code_listing "$tmp/out" '{vj/Trees}{held(' "$tmp/held.listing"
# "address mnemonic operands" a line, addresses in decimal.
awk -F'\t' 'function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
    { print hex($1), $2 }' "$tmp/held.listing" >"$tmp/held.s"
awk '
    function hex(h,   v, i) { for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
    function target(s) { sub(/.* 0x/, "", s); return hex(s) }
    { addr[NR] = $1; ins[NR] = substr($0, length($1) + 2); at[$1] = NR; n = NR }
    $2 == "ret" { last_ret = $1 }
    END {
        sites = 0
        for (i = 1; i + 3 <= n; i++) {
            # The cache allocator: the environment into EAX, then sub esp, 12 and the call.
            if (ins[i] !~ /^call DWORD PTR ds:0x[0-9a-f]+$/ || ins[i - 1] != "sub esp,0xc" ||
                ins[i - 2] != "mov eax,DWORD PTR [eax-0x4]") continue
            if (ins[i + 1] != "add esp,0x10" || ins[i + 2] != "test eax,eax") {
                print "cache call at " addr[i] " not followed by add esp, 16; test eax, eax: " ins[i + 1] "; " ins[i + 2]
                exit 1
            }
            # A variable length (cmp eax, 0x200 before the call) keeps its fallback in line.
            variable = 0
            for (k = i - 12; k < i; k++) if (k > 0 && ins[k] == "cmp eax,0x200") variable = 1
            if (variable) { inline_sites++; continue }
            if (ins[i + 3] !~ /^je 0x[0-9a-f]+$/) { print "constant-size site at " addr[i] " without je: " ins[i + 3]; exit 1 }
            t = target(ins[i + 3]); back = addr[i + 4]
            if (t <= last_ret || !(t in at)) { print "je at " addr[i + 3] " does not go past the last ret (" last_ret ")"; exit 1 }
            calls = 0
            for (k = at[t]; k <= n && ins[k] !~ /^jmp /; k++) if (ins[k] ~ /^call /) calls++
            if (k > n || target(ins[k]) != back || calls != 1) {
                print "stub at " t ": " calls " calls, then " ins[k] " (wants one call and jmp " back ")"
                exit 1
            }
            sites++
        }
        if (sites < 4) { print "only " sites " cache allocations with an out-of-line stub"; exit 1 }
        print sites " constant-size cache allocations, each with its helper call out of line; " inline_sites " of variable length"
    }' "$tmp/held.s" || fail "held: $(cut -d' ' -f2- "$tmp/held.s" | tr '\n' ';')"
echo "vj.Trees.held: allocation slow paths out of line, output the interpreter's"

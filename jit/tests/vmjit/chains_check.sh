#!/usr/bin/env bash
# The use-definition chains and what they drive, in compiled methods of vj.ChainOps:
#   chains_check.sh "[EMULATOR] VMRUN" CLASSES JAVA OBJDUMP OPTIONS
# Compiled under OPTIONS (the flow passes of the bytecode optimizer kept off by their switches),
# the program prints what the machine's own Java runtime prints (its empty loop that never ends
# runs interpreted, where the watchdog thread gets its turn); the IR dump shows the array copy of
# `copies` as one OPC_MEMCOPY quadruple and `count++` of `bump` as one read-modify-write of the
# static (quadruple 150), and objdump reads an add to memory in the code of `bump`.
set -u
vm=$1 cp=$2 java=$3 objdump=$4 opts=${5//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/chains.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2 DISABLE_TYPEFLOW=1 DISABLE_NULLCHECK=1 DISABLE_ARRAYCHECK=1
timeout -k 5 120 "$java" -cp "$cp" vj.ChainOps >"$tmp/ref.out" 2>&1 </dev/null || fail "the reference run failed"
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILING="$tmp/hist" LUMORA_COMPILEOPT="$opts;SKIP(quiet){vj/ChainOps}{spin}" \
    LUMORA_DEBUGOPT='qopt{vj/ChainOps}{copies}{vj/ChainOps}{bump};codegen{vj/ChainOps}{bump}' \
    timeout -k 5 300 $vm -cp "$cp" vj.ChainOps >"$tmp/run.out" 2>"$tmp/run.err" </dev/null ||
    fail "the compiled run failed: $(head -5 "$tmp/run.err")"
grep -v -e '^---- ' -e '^  ' -e '^[0-9a-f][0-9a-f] ' -e '^[0-9a-f][0-9a-f]$' "$tmp/run.out" >"$tmp/prog.out"
cmp -s "$tmp/prog.out" "$tmp/ref.out" || { diff "$tmp/ref.out" "$tmp/prog.out" | head; fail "output differs from the reference"; }
for m in copies bump outOfBounds nullSource wrongType storeBuffer handlerReadsParameter; do
    grep -q "^0x[0-9a-f]* *	{vj/ChainOps}{$m}" "$tmp/hist" || fail "$m was not compiled"
done
ir() { awk -v pat="{vj/ChainOps}{$1(" '/^---- IR /{f = index($0, pat) > 0; next} /^---- /{f = 0} f' "$tmp/run.out"; }
ir copies | grep -q 'MEMCOPY\.10/1 - <- \[A[0-9]*[^,]*, I#0, A[0-9]*[^,]*, I#0, I#10' || fail "no OPC_MEMCOPY of two fresh int arrays in copies"
ir bump | grep -q 'MEMOP_STATIC\.10/1 - <- I#1' || fail "no read-modify-write of the static in bump: $(ir bump | tr '\n' ';')"
ir bump | grep -q 'GETSTATIC\|PUTSTATIC' && fail "bump still loads or stores the static"
awk '/^---- code /{f = index($0, "{vj/ChainOps}{bump(") > 0; next} f' "$tmp/run.out" |
    perl -ne 'print pack("H*", join("", split))' >"$tmp/bump.bin"
[ -s "$tmp/bump.bin" ] || fail "no code dumped for bump"
"$objdump" -D -b binary -mi386 -M intel "$tmp/bump.bin" | awk -F'\t' 'NF >= 3 { if ($3 ~ /^int3 *$/) exit; print $3 }' >"$tmp/bump.s"
grep -Eq '^(add|inc) +DWORD PTR ds:0x[0-9a-f]+' "$tmp/bump.s" || fail "no add to memory in bump: $(tr '\n' ';' <"$tmp/bump.s")"
echo "ChainOps: output as the reference's; MEMCOPY in copies, quadruple 150 and an add to memory in bump"

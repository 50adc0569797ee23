#!/usr/bin/env bash
# Bound checks and class-initialisation checks that go, in compiled methods of vj.BoundChecks:
#   checks_code_check.sh "[EMULATOR] VMRUN" CLASSES OBJDUMP OPTIONS
# OPTIONS turn both eliminations on (the bytecode flow's bound checks and type flow are switched
# off); the same run with the two off is the comparison. With them on,
# the IR of `neighbours` (a[i - 1] + a[i] + a[i + 1]) holds one range check of i .. i+1, first i,
# where there were two checks of the array (one of i-1 .. i+1 could fail at i+1 where the program
# fails at i first), and its code no more compares; `diamond` checks once before its branch instead of once in
# each arm; `arms` initialises its class once on each path instead of before every call.
# vj.CheckOrder under the default options: `window` (a[0], a[1], a[1], a[2], a[3]) compares the
# length once, with 3, a failing check naming the length (the first failing access in that
# order; vmjit.vmrun.CheckOrder.order compares the messages), where `shuffled` (a[0], a[2], a[1],
# a[3]) and `fromOne` (a[1], a[2], a[3]) keep their own compares.
set -u
vm=$1 cp=$2 objdump=$3 on=${4//\\/}
off=${on//NQARRAYCHECK\{none\}\{none\}/NQARRAYCHECK}
off=${off//NQCLSINIT\{none\}\{none\}/NQCLSINIT}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/checks.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2 DISABLE_ARRAYCHECK=1 DISABLE_TYPEFLOW=1
dbg='qopt{vj/BoundChecks}{neighbours}{vj/BoundChecks}{diamond}{vj/BoundChecks}{arms};codegen{vj/BoundChecks}{neighbours}'
for run in on off; do
    opts=${!run}
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$opts" LUMORA_DEBUGOPT="$dbg" timeout -k 5 600 $vm -cp "$cp" vj.BoundChecks \
        >"$tmp/$run.out" 2>"$tmp/$run.err" </dev/null || fail "the run with the eliminations $run failed: $(head -5 "$tmp/$run.err")"
done
ir() { awk -v pat="{vj/BoundChecks}{$2(" '/^---- IR /{f = index($0, pat) > 0; next} /^---- /{f = 0} f' "$tmp/$1.out"; }
count() { ir "$1" "$2" | grep -c "$3"; }
[ "$(ir on neighbours | wc -l)" -gt 0 ] || fail "no IR dumped for neighbours"
n=$(count on neighbours 'SIZECHECK_RANGE[^ ]* +\[0\.\.1\] first 0 ')
w=$(count on neighbours 'SIZECHECK_RANGE[^ ]* +\[-1\.\.')
[ "$n" = 1 ] && [ "$w" = 0 ] ||
    fail "neighbours: $n range checks of 0..1 first 0 (wanted 1), $w from -1 (wanted 0): $(ir on neighbours | grep SIZECHECK | tr '\n' ';')"
con=$(count on neighbours 'SIZECHECK') coff=$(count off neighbours 'SIZECHECK')
[ "$con" -lt "$coff" ] || fail "neighbours: $con checks with the elimination, $coff without"
don=$(count on diamond 'SIZECHECK') doff=$(count off diamond 'SIZECHECK')
[ "$don" = 1 ] && [ "$doff" = 2 ] || fail "diamond: $don checks with the elimination, $doff without (wanted 1 and 2)"
aon=$(count on arms 'CLSINIT') aoff=$(count off arms 'CLSINIT')
[ "$aon" -lt "$aoff" ] || fail "arms: $aon class checks with the elimination, $aoff without"
for run in on off; do
    awk '/^---- code /{f = index($0, "{vj/BoundChecks}{neighbours(") > 0; next} /^---- /{f = 0} f' "$tmp/$run.out" |
        perl -ne 'print pack("H*", join("", split))' >"$tmp/$run.bin"
    [ -s "$tmp/$run.bin" ] || fail "no code dumped for neighbours ($run)"
    "$objdump" -D -b binary -mi386 -M intel "$tmp/$run.bin" | awk -F'\t' 'NF >= 3 { if ($3 ~ /^int3 *$/) exit; print $3 }' >"$tmp/$run.s"
done
mon=$(grep -c '^cmp ' "$tmp/on.s") moff=$(grep -c '^cmp ' "$tmp/off.s")
# (a check of i .. i+1 whose i comes first compares both ends, as the two checks did)
[ "$mon" -le "$moff" ] || fail "neighbours: $mon compares with the elimination, $moff without"
LUMORA_DEBUGOPT='codegen{vj/CheckOrder}{window}{vj/CheckOrder}{shuffled}{vj/CheckOrder}{fromOne}' \
    timeout -k 5 600 $vm -cp "$cp" vj.CheckOrder >"$tmp/literals.out" 2>"$tmp/literals.err" </dev/null ||
    fail "vj.CheckOrder failed: $(head -5 "$tmp/literals.err")"
# literals METHOD: the literals its code compares with, in code order
literals() {
    awk -v m="{vj/CheckOrder}{$1(" '/^---- code /{f = index($0, m) > 0; next} /^---- /{f = 0} f' "$tmp/literals.out" |
        perl -ne 'print pack("H*", join("", split))' >"$tmp/$1.bin"
    [ -s "$tmp/$1.bin" ] || fail "no code dumped for $1"
    "$objdump" -D -b binary -mi386 -M intel "$tmp/$1.bin" |
        awk -F'\t' 'NF >= 3 { if ($3 ~ /^int3 *$/) exit; gsub(/ +/, " ", $3); print $3 }' |
        sed -n 's/^cmp [a-z]*,\(0x[0-9a-f]*\) *$/\1/p' | tr '\n' ' '
}
# (shuffled's check of a[1] goes: a[2]'s check before it covers it)
while read -r m want; do
    got=$(literals "$m")
    [ "$got" = "$want " ] || fail "$m: compares with '$got', wanted '$want'"
done <<'TABLE'
window 0x3
shuffled 0x0 0x2 0x3
fromOne 0x1 0x2 0x3
TABLE
echo "CheckOrder: window compares its length once, with 3; shuffled and fromOne with their own literals"
echo "BoundChecks: neighbours $con checks ($coff without), $mon compares ($moff without); diamond $don ($doff); arms $aon class checks ($aoff)"

#!/usr/bin/env bash
# StringBuffer chains compiled as one String constructor call, seen in the IR dump of every
# method of vj.StrChains:
#   strchain_dump_check.sh "[EMULATOR] VMRUN_G" CLASSES OPTIONS
# vj.StrChains runs with the compile OPTIONS (which leave the chain matching on) and debug option
# qopt for all its methods. The table gives, method by method, the calls its dump must hold by
# the matching rules: a recognised chain (string + char, string + int, two or three strings)
# keeps one call, the String constructor, with the new object and each piece as arguments (and
# the calls of its pieces' own expressions); a chain that fits no constructor keeps all its
# StringBuffer calls. The program's output must be the interpreter's.
set -u
vm=$1 cp=$2 opts=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/strdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# method, number of calls, argument words of the constructor call (- for no recognised chain)
expect='
ss 1 A,A,A
ssInit 1 A,A,A
sc 1 A,A,I
scInit 1 A,A,I
si 1 A,A,I
siInit 1 A,A,I
sb 1 A,A,I
sss 1 A,A,A,A
sssInit 1 A,A,A,A
sssExpr 3 A,A,A,A
is 4 -
cs 4 -
ssc 5 -
ssss 6 -
capacity 3 -
initOnly 2 -
acrossBlocks 4 -
kept 9 -
'

export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT="$opts;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='qopt{vj/StrChains}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.StrChains >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
# shellcheck disable=SC2086
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.StrChains >"$tmp/int.out" 2>/dev/null </dev/null
grep -v -e '^---- IR ' -e '^  BB ' -e '^    ' -e '^  method_attrib' -e '^  n_' -e '^  dfa_attr' -e '^  dfs=' -e '^  shrink_table=' \
    -e '^  code ' "$tmp/run.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"

n=0
while read -r m calls args; do
    [ -n "$m" ] || continue
    awk -v m="$m" '$0 ~ "^---- IR \\{vj/StrChains\\}\\{" m "\\(" { p = 1; next } p && /^---- IR / { p = 0 } p' \
        "$tmp/run.out" >"$tmp/$m.txt"
    grep -q '^  BB ' "$tmp/$m.txt" || fail "no dump of $m"
    got=$(grep -cE '\] [A-Z]INVOKE' "$tmp/$m.txt")
    [ "$got" -eq "$calls" ] || fail "$m: $got calls, want $calls: $(grep -E '\] [A-Z]INVOKE' "$tmp/$m.txt")"
    if [ "$args" != - ]; then
        want=$(echo "$args" | awk -F, '{ for (i = 1; i <= NF; i++) printf "%s%s@%d/%d", (i > 1 ? ", " : ""), $i, i - 1, i - 1 }')
        grep -E '\] VINVOKE' "$tmp/$m.txt" | grep -qF "[$want]" || fail "$m: no constructor call with [$want]"
    fi
    n=$((n + 1))
done <<<"$expect"
echo "vj.StrChains: $n methods with the calls the chain rules leave; output as interpreted"

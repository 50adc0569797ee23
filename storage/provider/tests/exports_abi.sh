#!/usr/bin/env bash
# The calling convention of the exported procedures, read from the machine code: a
# procedure returning a StorageReturn takes the caller's result space as a hidden first
# argument and pops it on return (ret $0x4); the others return with a plain ret.
# usage: exports_abi.sh <procedures.def> <provider library>
set -euo pipefail
def=$1 lib=$2
disasm=$(mktemp)
trap 'rm -f "$disasm"' EXIT
objdump -d --no-show-raw-insn "$lib" > "$disasm"
checked=0 bad=0
while read -r name result; do
    rets=$(awk -v fn="<$name>:" '$2 == fn {on = 1; next} on && /^$/ {exit} on && /\tret/ {print $NF}' "$disasm")
    if [ -z "$rets" ]; then
        echo "$name: not found or without a return"; bad=$((bad + 1)); continue
    fi
    want=ret
    [ "$result" = SR ] && want='$0x4'
    while read -r r; do
        if [ "$r" != "$want" ]; then
            echo "$name ($result): returns with '$r', expected '$want'"; bad=$((bad + 1))
        fi
    done <<< "$rets"
    checked=$((checked + 1))
done < <(sed -n 's/^\(STORAGE\|RAID\)_PROC([0-9]*, \([A-Za-z]*\), \([A-Z]*\),.*EXPORTED)$/\2 \3/p' "$def")
echo "$checked procedures checked, $bad faults"
[ "$checked" -eq 147 ] && [ "$bad" -eq 0 ]

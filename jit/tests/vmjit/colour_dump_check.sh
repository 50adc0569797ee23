#!/usr/bin/env bash
# Local-slot colouring in the IR dump of compiled methods:
#   colour_dump_check.sh "[EMULATOR] VMRUN" CLASSES BASE_OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.QSlots runs with debug option phases(il) under BASE_OPTIONS with colouring and compaction on:
# for spread, wide and floats (locals of one kind whose lives never overlap, more than the
# registers of the kind) the dump right after the colouring pass counts fewer locals than the
# dump right before it. Under BASE_OPTIONS alone the count does not change there. The program
# prints what the interpreter prints either way.
set -u
vm=$1 cp=$2 base=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/colourdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.QSlots >"$tmp/int.out" 2>/dev/null </dev/null
fi
[ -s "$tmp/int.out" ] || fail "the interpreted run printed nothing"
run() { # run <tag> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT='phases(il){vj/QSlots}{*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.QSlots >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# counts <tag> <method>: "BEFORE AFTER", the locals of the dumps around the colouring pass
counts() {
    awk -v m="{$2(" '
        /^---- IR / { cur = index($0, m) > 0; pass = $NF; next }
        cur && /^  method_attrib=/ {
            n = $NF; sub(/^nlocals=/, "", n)
            if (pass == "coloring_driver") { print prev, n; exit }
            prev = n
        }' "$tmp/$1.out"
}
run on "$base;NCOLORQUAD{none}{none};NSHRINKLVAR{none}{none}"
run off "$base"
for method in spread wide floats; do
    read -r before after <<<"$(counts on "$method")"
    [ -n "${before:-}" ] && [ -n "${after:-}" ] || fail "on: no dumps of $method around the colouring pass"
    [ "$after" -lt "$before" ] || fail "on: $method keeps $before locals after colouring"
    read -r obefore oafter <<<"$(counts off "$method")"
    [ -n "${obefore:-}" ] && [ "$obefore" = "$oafter" ] || fail "off: $method went from ${obefore:-?} to ${oafter:-?} locals"
    echo "vj.QSlots $method: $before locals before colouring, $after after (off: $obefore)"
done

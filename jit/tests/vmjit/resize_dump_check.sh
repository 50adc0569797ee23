#!/usr/bin/env bash
# ExtendedSystem.resizeArray in the IR dumps of vj.Resizes:
#   resize_dump_check.sh "[EMULATOR] VMRUN" CLASSES BASE_OPTIONS
# With the array copies in line (BASE_OPTIONS;NINLINE_ARRAYCOPY{none}{none}), the first dump
# after quadruple class flow, against the dump just before it, shows in each method that resizes
# an array of a known class outside a try region (ints, longs, bytes, chars, doubles, strings,
# head, fresh, and unused, whose result goes to a stack slot that is popped) the call gone, an
# allocation (NEWARRAY, ANEWARRAY for the Strings) and an OPC_MEMCOPY; in inTry, whose call lies
# in a try region, and in objects, whose array is declared Object[] (it may be an array of a
# subclass, whose class the new array must take), the call stays and no copy appears. Under
# BASE_OPTIONS alone no method holds a copy.
set -u
vm=$1 cp=$2 base=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/resizedump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2

# run_dump <tag> <options>: the IR after every pass of every method of vj.Resizes
run_dump() {
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT="phases(il){vj/Resizes}{*}" \
        timeout -k 5 300 $vm -cp "$cp" vj.Resizes >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "$1: the run dumping vj.Resizes failed"
}
# section <tag> <method> <pass>: the IR of <method> in its first dump after <pass>
section() {
    awk -v m="{vj/Resizes}{$2(" -v want="$3" \
        '/^---- IR /{on = (index($0, m) > 0 && $NF == want && !seen); if (on) seen = 1; next} on' "$tmp/$1.out"
}
count() { grep -c -E "$1" "$2"; }

# check <tag> <method> inline|call: one line per failed check
check() {
    local b="$tmp/$1.$2.before" a="$tmp/$1.$2.after"
    section "$1" "$2" dataflow_Q_clsinitialize >"$b"
    section "$1" "$2" dataflow_Q_classflow >"$a"
    if [ ! -s "$b" ]; then
        echo "$2: no dump before class flow"
        return
    fi
    # a step that changed nothing may not dump
    [ -s "$a" ] || cp "$b" "$a"
    local calls_b calls_a
    calls_b=$(count '\] AINVOKE' "$b")
    calls_a=$(count '\] AINVOKE' "$a")
    if [ "$3" = inline ]; then
        [ "$calls_a" -lt "$calls_b" ] || echo "$2: the call of resizeArray stays"
        [ "$(count '\] A?NEWARRAY[/ ]' "$a")" -gt "$(count '\] A?NEWARRAY[/ ]' "$b")" ] || echo "$2: no allocation"
        [ "$(count '\] MEMCOPY' "$a")" -ge 1 ] || echo "$2: no copy"
    else
        [ "$calls_a" -eq "$calls_b" ] && [ "$calls_b" -ge 1 ] || echo "$2: the call is gone"
        [ "$(count '\] MEMCOPY' "$a")" -eq 0 ] || echo "$2: a copy"
    fi
}

inline_methods="ints longs bytes chars doubles strings head fresh unused"
call_methods="inTry objects"
run_dump on "$base;NINLINE_ARRAYCOPY{none}{none}"
run_dump off "$base"
for m in $inline_methods; do check on "$m" inline; done >"$tmp/on.failed"
for m in $call_methods; do check on "$m" call; done >>"$tmp/on.failed"
if [ -s "$tmp/on.failed" ]; then
    cat "$tmp/on.failed"
    fail "resizeArray is not in line where it may be, or in line where it may not"
fi
for m in $inline_methods $call_methods; do check off "$m" call; done >"$tmp/off.failed"
if [ -s "$tmp/off.failed" ]; then
    cat "$tmp/off.failed"
    fail "resizeArray in line without the array copies in line"
fi
echo "resizeArray: in line in $inline_methods; a call in $call_methods and everywhere without the copies in line"

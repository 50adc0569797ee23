#!/usr/bin/env bash
# Checks that next(I)I of java/util/Random runs its precompiled body instead of being compiled:
# with NALL and NBUILTIN given for no method, the method is never handed to the compiler while
# its compiled caller Random.nextInt() runs; with NALL alone (NBUILTIN in force) the method goes
# to the compiler like any other. The body is installed only on a multiprocessor.
#
#   replaced_check.sh --vm "[EMULATOR] VMRUN" --cp CLASSES MAIN
set -u
vm= cp=
while [ $# -gt 0 ]; do
    case $1 in
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    -*) echo "replaced_check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ -z "$vm" ] || [ -z "$cp" ] || [ $# -ne 1 ]; then
    echo "usage: replaced_check.sh --vm \"[EMULATOR] VMRUN\" --cp CLASSES MAIN" >&2
    exit 2
fi
main=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vmjit.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
keep_interpreted='SKIP(quiet){vj/*}{i_*}'

history() { # history <tag> <options>: the compile history of a run in $tmp/<tag>.txt
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2;$keep_interpreted" LUMORA_COMPILING="$tmp/$1.txt" \
        timeout -k 5 300 $vm -cp "$cp" "$main" >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "the run with $2 ended with status $?"
    grep -q '^\*\*\*\* LUMORA Compile History \*\*\*\* ' "$tmp/$1.txt" || fail "no compile history with $2"
}
attempted() { grep -q "^Compiling	{java/util/Random}{next}" "$tmp/$1.txt"; }

history body 'NALL;NBUILTIN{none}{none}'
history plain NALL
grep -q "^0x[0-9a-f]*  	{java/util/Random}{nextInt}" "$tmp/body.txt" ||
    fail "Random.nextInt() was not compiled: the body was not reached from compiled code"
cmp -s "$tmp/body.out" "$tmp/plain.out" || fail "the outputs with and without the body differ"
attempted plain || fail "with NBUILTIN in force Random.next was not handed to the compiler"
if [ "$(getconf _NPROCESSORS_ONLN)" -gt 1 ]; then
    attempted body && fail "Random.next was compiled although its body replaces it"
    echo "$main: Random.next ran its precompiled body (never compiled); with NBUILTIN it was compiled"
else
    attempted body || fail "on a uniprocessor Random.next must be compiled as usual"
    echo "$main: one processor: Random.next compiled as usual"
fi

#!/usr/bin/env bash
# Corpus programs through the DAG optimizer's sequence with every method's graph regenerated
# once after single assignment (debug option DOPT(regen)), as after a pass that reshaped it:
# the analyses again, the merged values relinked with new merges in fresh slots. Each program
# must print what the host's Java runtime prints and end with its exit status: the runtime's run
# that the corpus entry of the program <p> (main class <p>.Main) kept in REFERENCES/<p>.
#
#   regen_check.sh REFERENCES "[EMULATOR] VMRUN" CLASSPATH SEQUENCE_OPTIONS MAIN...
set -u
refs=$1 vm=$2 cp=$3 sequence=$4
shift 4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/dagregen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for main in "$@"; do
    kept=$refs/${main%.Main}/ref
    ref_rc=
    cp "$kept.out" "$tmp/ref" 2>/dev/null && read -r ref_rc <"$kept.rc" ||
        { echo "FAIL: no reference run kept in ${kept%/ref}"; exit 1; }
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILING="$tmp/hist" LUMORA_COMPILEOPT=$sequence LUMORA_DEBUGOPT='DOPT(regen)' \
        timeout -k 5 300 $vm -cp "$cp" "$main" >"$tmp/out" 2>/dev/null </dev/null
    rc=$?
    [ "$rc" = "$ref_rc" ] || { echo "FAIL: $main exit status $rc, the host's $ref_rc"; exit 1; }
    cmp -s "$tmp/out" "$tmp/ref" ||
        { diff "$tmp/out" "$tmp/ref" | head -20; echo "FAIL: $main differs"; exit 1; }
    compiled=$(grep -c '^0x' "$tmp/hist")
    [ "$compiled" -gt 10 ] || { echo "FAIL: $main: only $compiled methods compiled"; exit 1; }
    echo "$main: as the host's runtime, $compiled methods compiled"
done

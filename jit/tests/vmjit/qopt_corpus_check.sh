#!/usr/bin/env bash
# Runs one corpus program under several compile option strings, each against the reference
# runtime (the reference runs once, its run kept for the others):
#   qopt_corpus_check.sh COMPARE JAVA "[EMULATOR] VMRUN" CLASSES MAIN OPTIONS...
set -u
compare=$1 java=$2 vm=$3 cp=$4 main=$5
shift 5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qoptcorpus.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
keep=(--keep "$tmp/ref")
for opts in "$@"; do
    LUMORA_COMPILEOPT="$opts" "$compare" --java "$java" --vm "$vm" --cp "$cp" "${keep[@]}" "$main" ||
        { echo "FAIL: $main under $opts"; exit 1; }
    keep=(--reference "$tmp/ref")
done
echo "$main: the reference's output under $# option strings"

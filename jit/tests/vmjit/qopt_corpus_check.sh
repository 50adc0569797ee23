#!/usr/bin/env bash
# Runs one corpus program under several compile option strings, each against the reference
# runtime's run kept in REFERENCE (by the corpus test of the program):
#   qopt_corpus_check.sh COMPARE REFERENCE "[EMULATOR] VMRUN" CLASSES MAIN OPTIONS...
set -u
compare=$1 reference=$2 vm=$3 cp=$4 main=$5
shift 5
for opts in "$@"; do
    LUMORA_COMPILEOPT="$opts" "$compare" --reference "$reference" --vm "$vm" --cp "$cp" "$main" ||
        { echo "FAIL: $main under $opts"; exit 1; }
done
echo "$main: the reference's output under $# option strings"

#!/usr/bin/env bash
# One corpus program under several compile option strings (commoning's, every built pass at once),
# each against the reference Java runtime (run once, its output kept for the other strings):
#   commoning_corpus_check.sh COMPARE JAVA "[EMULATOR] VMRUN" CLASSES MAIN OPTIONS...
set -u
compare=$1 java=$2 vm=$3 cp=$4 main=$5
shift 5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/commoncorpus.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
first=1
for copt in "$@"; do
    if [ $first -eq 1 ]; then
        LUMORA_COMPILEOPT="$copt" "$compare" --java "$java" --vm "$vm" --cp "$cp" --keep "$tmp/ref" "$main" ||
            { echo "FAIL under $copt"; exit 1; }
        first=0
    else
        LUMORA_COMPILEOPT="$copt" "$compare" --java "$java" --vm "$vm" --cp "$cp" --reference "$tmp/ref" "$main" ||
            { echo "FAIL under $copt"; exit 1; }
    fi
done
echo "$main: the reference's output under ${#} option strings"

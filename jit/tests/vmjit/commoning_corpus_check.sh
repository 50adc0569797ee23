#!/usr/bin/env bash
# One corpus program under several compile option strings (commoning's, every built pass at once),
# each against the reference Java runtime's run:
#   commoning_corpus_check.sh COMPARE REFERENCE "[EMULATOR] VMRUN" CLASSES MAIN OPTIONS...
# REFERENCE is the folder where the corpus test of the program kept the reference's run, or the
# reference runtime itself (a program without a kept run: it runs once here, its output kept for
# the other strings).
set -u
compare=$1 reference=$2 vm=$3 cp=$4 main=$5
shift 5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/commoncorpus.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if [ -d "$reference" ]; then
    from=(--reference "$reference") later=(--reference "$reference")
else
    from=(--java "$reference" --keep "$tmp/ref") later=(--reference "$tmp/ref")
fi
for copt in "$@"; do
    LUMORA_COMPILEOPT="$copt" "$compare" "${from[@]}" --vm "$vm" --cp "$cp" "$main" ||
        { echo "FAIL under $copt"; exit 1; }
    from=("${later[@]}")
done
echo "$main: the reference's output under ${#} option strings"

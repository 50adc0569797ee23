#!/bin/bash
# A corpus program under quadruple class flow: the reference runtime's output against vmrun's
# under each option string given (one reference run, kept for the later strings).
#   qclassflow_corpus.sh --java JAVA --vm "[EMULATOR] VMRUN" --cp CLASSES MAIN COPT...
set -u
compare=$(dirname "$0")/../../../host/vm/tests/corpus/compare.sh
java= vm= cp=
while [ $# -gt 0 ]; do
    case $1 in
    --java) java=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    *) break ;;
    esac
done
main=$1
shift
if [ -z "$java" ] || [ -z "$vm" ] || [ -z "$cp" ] || [ $# -eq 0 ]; then
    echo "usage: qclassflow_corpus.sh --java JAVA --vm VM --cp CLASSES MAIN COPT..." >&2
    exit 2
fi
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
first=1
for copt in "$@"; do
    echo "== LUMORA_COMPILEOPT=$copt"
    if [ $first -eq 1 ]; then
        LUMORA_COMPILEOPT=$copt "$compare" --java "$java" --vm "$vm" --cp "$cp" --keep "$keep" "$main" || exit 1
        first=0
    else
        LUMORA_COMPILEOPT=$copt "$compare" --java "$java" --vm "$vm" --cp "$cp" --reference "$keep" "$main" || exit 1
    fi
done

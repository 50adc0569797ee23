#!/bin/bash
# A corpus program under quadruple class flow: the reference runtime's output against vmrun's
# under each option string given (the reference's run kept in REFERENCE by the corpus test of
# the program).
#   qclassflow_corpus.sh --reference REFERENCE --vm "[EMULATOR] VMRUN" --cp CLASSES MAIN COPT...
set -u
compare=$(dirname "$0")/../../../host/vm/tests/corpus/compare.sh
reference= vm= cp=
while [ $# -gt 0 ]; do
    case $1 in
    --reference) reference=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    *) break ;;
    esac
done
main=${1-}
[ $# -gt 0 ] && shift
if [ -z "$reference" ] || [ -z "$vm" ] || [ -z "$cp" ] || [ -z "$main" ] || [ $# -eq 0 ]; then
    echo "usage: qclassflow_corpus.sh --reference REFERENCE --vm VM --cp CLASSES MAIN COPT..." >&2
    exit 2
fi
for copt in "$@"; do
    echo "== LUMORA_COMPILEOPT=$copt"
    LUMORA_COMPILEOPT=$copt "$compare" --reference "$reference" --vm "$vm" --cp "$cp" "$main" || exit 1
done

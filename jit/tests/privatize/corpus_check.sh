#!/usr/bin/env bash
# Runs one corpus program under each compile option string given and requires the reference
# runtime's output every time (its run kept in REFERENCE by the corpus test of the program).
#
#   corpus_check.sh --reference REFERENCE --vm "[EMULATOR] VMRUN" --cp CLASSES [--copt OPTIONS]... MAIN
set -u
reference= vm= cp=
copts=()
while [ $# -gt 0 ]; do
    case $1 in
    --reference) reference=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    --copt) copts+=("$2"); shift 2 ;;
    -*) echo "corpus_check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] && [ -n "$reference" ] && [ ${#copts[@]} -gt 0 ] ||
    { echo "usage: corpus_check.sh --reference DIR --vm VM --cp CP --copt O... MAIN" >&2; exit 2; }
compare=$(dirname "$0")/../../../host/vm/tests/corpus/compare.sh
for o in "${copts[@]}"; do
    echo "== LUMORA_COMPILEOPT=$o"
    LUMORA_COMPILEOPT=$o "$compare" --vm "$vm" --cp "$cp" --reference "$reference" "$1" || exit 1
done

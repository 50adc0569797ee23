#!/usr/bin/env bash
# Runs one corpus program under each compile option string given and requires the reference
# runtime's output every time (the reference runs once).
#
#   corpus_check.sh --java JAVA --vm "[EMULATOR] VMRUN" --cp CLASSES [--copt OPTIONS]... MAIN
set -u
java= vm= cp=
copts=()
while [ $# -gt 0 ]; do
    case $1 in
    --java) java=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    --copt) copts+=("$2"); shift 2 ;;
    -*) echo "corpus_check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -eq 1 ] && [ ${#copts[@]} -gt 0 ] || { echo "usage: corpus_check.sh --java J --vm VM --cp CP --copt O... MAIN" >&2; exit 2; }
compare=$(dirname "$0")/../../../host/vm/tests/corpus/compare.sh
tmp=$(mktemp -d "${TMPDIR:-/tmp}/privcorpus.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
first=1
for o in "${copts[@]}"; do
    echo "== LUMORA_COMPILEOPT=$o"
    if [ $first = 1 ]; then
        LUMORA_COMPILEOPT=$o "$compare" --java "$java" --vm "$vm" --cp "$cp" --keep "$tmp" "$1" || exit 1
        first=0
    else
        LUMORA_COMPILEOPT=$o "$compare" --vm "$vm" --cp "$cp" --reference "$tmp" "$1" || exit 1
    fi
done

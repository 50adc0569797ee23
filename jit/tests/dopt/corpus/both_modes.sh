#!/usr/bin/env bash
# Runs one corpus program against one run of the host's Java runtime: first with the DAG
# optimizer's test mode (every method to the graph and back), then through the optimizer's own
# sequence under each further option string given. The compile history of each sequence run must
# show the sequence's passes run on some method and no method failed in the DAG optimizer
# (sub-code 25).
#
#   both_modes.sh COMPARE JAVA "VM" CLASSPATH ROUNDTRIP_OPTIONS MAIN SEQUENCE_OPTIONS...
set -u
compare=$1 java=$2 vm=$3 cp=$4 roundtrip=$5 main=$6
shift 6
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
LUMORA_COMPILEOPT=$roundtrip LUMORA_DEBUGOPT=DOPT \
    "$compare" --java "$java" --vm "$vm" --cp "$cp" --keep "$keep" "$main" || { echo "round trip differs"; exit 1; }
n=0
for sequence in "$@"; do
    n=$((n + 1))
    hist=$keep/history.$n
    env -u LUMORA_DEBUGOPT LUMORA_COMPILEOPT=$sequence LUMORA_COMPILING=$hist \
        "$compare" --java "$java" --vm "$vm" --cp "$cp" --reference "$keep" "$main" ||
        { echo "sequence differs under $sequence"; exit 1; }
    if ! grep -q '^DAG passes' "$hist"; then
        echo "the history shows no method through the DAG optimizer's passes under $sequence"
        exit 1
    fi
    if grep 'sub-code 25' "$hist"; then
        echo "a method failed in the DAG optimizer under $sequence"
        exit 1
    fi
done

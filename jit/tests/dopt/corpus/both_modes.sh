#!/usr/bin/env bash
# Runs one corpus program against one run of the host's Java runtime: first with the DAG
# optimizer's test mode (every method to the graph and back), then through the optimizer's own
# sequence with its transformations off under each further option string given.
#
#   both_modes.sh COMPARE JAVA "VM" CLASSPATH ROUNDTRIP_OPTIONS MAIN SEQUENCE_OPTIONS...
set -u
compare=$1 java=$2 vm=$3 cp=$4 roundtrip=$5 main=$6
shift 6
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
LUMORA_COMPILEOPT=$roundtrip LUMORA_DEBUGOPT=DOPT \
    "$compare" --java "$java" --vm "$vm" --cp "$cp" --keep "$keep" "$main" || { echo "round trip differs"; exit 1; }
for sequence in "$@"; do
    env -u LUMORA_DEBUGOPT LUMORA_COMPILEOPT=$sequence \
        "$compare" --java "$java" --vm "$vm" --cp "$cp" --reference "$keep" "$main" ||
        { echo "sequence differs under $sequence"; exit 1; }
done

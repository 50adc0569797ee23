#!/usr/bin/env bash
# Runs one corpus program against the host Java runtime's run kept in REFERENCE (by the corpus
# test of the program): first with the DAG optimizer's test mode (every method to the graph and
# back), then through the optimizer's own sequence under each further option string given. The
# compile history of each sequence run must show the sequence's passes run on some method and no
# method failed in the DAG optimizer (sub-code 25). ROUNDTRIP_OPTIONS "-" leaves the test mode's
# run out (another entry of the program runs it), so that one program's strings can be shared
# out among entries.
#
#   both_modes.sh COMPARE REFERENCE "VM" CLASSPATH ROUNDTRIP_OPTIONS MAIN SEQUENCE_OPTIONS...
set -u
compare=$1 reference=$2 vm=$3 cp=$4 roundtrip=$5 main=$6
shift 6
hists=$(mktemp -d)
trap 'rm -rf "$hists"' EXIT
if [ "$roundtrip" != - ]; then
    LUMORA_COMPILEOPT=$roundtrip LUMORA_DEBUGOPT=DOPT \
        "$compare" --reference "$reference" --vm "$vm" --cp "$cp" "$main" || { echo "round trip differs"; exit 1; }
fi
n=0
for sequence in "$@"; do
    n=$((n + 1))
    hist=$hists/history.$n
    env -u LUMORA_DEBUGOPT LUMORA_COMPILEOPT=$sequence LUMORA_COMPILING=$hist \
        "$compare" --reference "$reference" --vm "$vm" --cp "$cp" "$main" ||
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

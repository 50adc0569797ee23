#!/usr/bin/env bash
# Runs corpus programs against the host Java runtime's runs kept by their corpus tests: first with
# the DAG optimizer's test mode (every method to the graph and back), then through the optimizer's
# own sequence under each further option string given. The compile history of each sequence run
# must show the sequence's passes run on some method and no method failed in the DAG optimizer
# (sub-code 25). ROUNDTRIP_OPTIONS "-" leaves the test mode's run out (another entry runs it), so
# that the strings can be shared out among entries.
#
#   both_modes.sh ROUNDTRIP_OPTIONS [SEQUENCE_OPTIONS...] -- COMPARE...
#
# COMPARE runs the programs once, under the options the environment gives (LUMORA_COMPILEOPT,
# LUMORA_DEBUGOPT, LUMORA_COMPILING), and compares each with its kept run:
#   host/vm/tests/corpus/compare.sh --reference REFROOT/PROGRAM --vm VM --cp CLASSES PROGRAM.Main
#       one program in a process of its own;
#   jit/tests/vmjit/batch_compare.sh reference REFROOT VM CLASSES PROGRAM...
#       the programs one after the other in one process, each program that differs named.
# Every string is run; each one under which the programs differ is named.
set -u
roundtrip=$1
shift
sequences=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    sequences+=("$1")
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: both_modes.sh ROUNDTRIP_OPTIONS [SEQUENCE_OPTIONS...] -- COMPARE..." >&2
    exit 2
fi
shift
compare=("$@")
hists=$(mktemp -d)
trap 'rm -rf "$hists"' EXIT
failed=()
if [ "$roundtrip" != - ]; then
    LUMORA_COMPILEOPT=$roundtrip LUMORA_DEBUGOPT=DOPT "${compare[@]}" ||
        { echo "FAIL: the round trip (LUMORA_DEBUGOPT=DOPT) differs under $roundtrip"; failed+=(testmode); }
fi
n=0
for sequence in "${sequences[@]}"; do
    n=$((n + 1))
    hist=$hists/history.$n
    bad=0
    env -u LUMORA_DEBUGOPT LUMORA_COMPILEOPT="$sequence" LUMORA_COMPILING="$hist" "${compare[@]}" ||
        { echo "FAIL: the sequence differs under $sequence"; bad=1; }
    if ! grep -q '^DAG passes' "$hist"; then
        echo "FAIL: the history shows no method through the DAG optimizer's passes under $sequence"
        bad=1
    fi
    if grep 'sub-code 25' "$hist"; then
        echo "FAIL: a method failed in the DAG optimizer under $sequence"
        bad=1
    fi
    [ $bad = 0 ] || failed+=("$n")
done
if [ ${#failed[@]} -gt 0 ]; then
    runs=${#sequences[@]}
    [ "$roundtrip" = - ] || runs=$((runs + 1))
    echo "FAIL: ${#failed[@]} of $runs strings (named above)"
    exit 1
fi

#!/usr/bin/env bash
# One corpus program compiled under each of several option strings, each run against the
# reference runtime's run kept by the corpus tests:
#   checks_corpus.sh "[EMULATOR] VMRUN" CLASSES REFERENCE_DIR MAIN OPTIONS...
set -u
vm=$1 cp=$2 ref=$3 main=$4
shift 4
compare=$(dirname "$0")/../../../host/vm/tests/corpus/compare.sh
status=0
for opts in "${@//\\/}"; do
    if VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILEOPT="$opts" "$compare" --reference "$ref" --vm "$vm" --cp "$cp" "$main"; then
        echo "$main under $opts: as the reference"
    else
        echo "FAIL: $main under $opts"
        status=1
    fi
done
exit $status

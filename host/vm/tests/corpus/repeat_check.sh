#!/usr/bin/env bash
# Runs each of the given corpus programs COUNT times compiled (methods compiled at their third
# call, the default options) and COUNT times interpreted, every run against the reference
# runtime's run that corpus.<program> keeps in REFERENCES/<program>: the same standard output,
# first line of standard error and exit status, so a crash or a run that differs fails. The
# programs start threads; their runs meet different interleavings.
#
#   repeat_check.sh COMPARE REFERENCES "[EMULATOR] VMRUN" CLASSPATH COUNT PROGRAM...
# REPEAT_COUNT (environment) replaces COUNT (a longer run by hand: REPEAT_COUNT=200), and
# REPEAT_JOBS runs that many at a time (1 unless given).
set -u
compare=$1 refs=$2 vm=$3 cp=$4 count=${REPEAT_COUNT:-$5}
shift 5
jobs=${REPEAT_JOBS:-1}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/repeat.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
one() { # one <program> <mode> <n>: a run in a folder of its own, its log kept when it fails
    local p=$1 mode=$2 n=$3 opts=()
    [ "$mode" = interpreted ] && opts=(--vmopt -Djava.compiler=NONE)
    mkdir -p "$tmp/$p.$mode.$n"
    (cd "$tmp/$p.$mode.$n" && VARDEN_MIXED_MODE_THRESHOLD=2 "$compare" --reference "$refs/$p" --vm "$vm" --cp "$cp" \
        "${opts[@]}" "$p.Main") >"$tmp/$p.$mode.$n.log" 2>&1 || echo "$p $mode run $n" >>"$tmp/failed"
}
export -f one
export tmp refs vm cp compare
for p in "$@"; do
    for mode in compiled interpreted; do
        for n in $(seq 1 "$count"); do echo "$p $mode $n"; done
    done
done | xargs -P "$jobs" -L 1 bash -c 'unset LUMORA_COMPILEOPT; one "$@"' _
if [ -s "$tmp/failed" ]; then
    while read -r p mode _ n; do
        echo "FAIL: $p $mode, run $n:"
        head -20 "$tmp/$p.$mode.$n.log"
    done < <(head -3 "$tmp/failed")
    echo "FAIL: $(wc -l <"$tmp/failed") of $((2 * count * $#)) runs differ from the reference"
    exit 1
fi
echo "$# programs, $count runs each compiled and interpreted: the reference's output every time"

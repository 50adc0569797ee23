#!/usr/bin/env bash
# The main job (scripts/run.sh) on the n-body program, on a built tree:
#   mainjob_check.sh summary BUILD STEPS
#       the run ends normally with the compiler's line on standard error, whose counts are those
#       of the compile history: methods ran compiled, main among those entered from its loop.
#   mainjob_check.sh output BUILD STEPS JAVA
#       the run's output is the reference runtime's (JAVA).
set -u
mode=$1 build=$2 steps=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mainjob.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

classes=$build/bench/classes
VEXA_RUN_BUILT=1 VEXA_BUILD_DIR=$build CLASSPATH=$classes LUMORA_COMPILING=$tmp/history.txt \
    "$root/scripts/run.sh" NBody "$steps" >"$tmp/out" 2>"$tmp/err" </dev/null
rc=$?
cat "$tmp/out"
cat "$tmp/err"
[ "$rc" -eq 0 ] || fail "the main job ended with status $rc"

case $mode in
summary)
    line=$(tail -n 1 "$tmp/err")
    re='^Lumora: ([0-9]+) methods? ran compiled \(([0-9]+) of them entered from a running loop\); ([0-9]+) stayed interpreted'
    [[ $line =~ $re ]] || fail "no summary line last on standard error"
    n=${BASH_REMATCH[1]} x=${BASH_REMATCH[2]} f=${BASH_REMATCH[3]}
    # The same counts from the history, read here on their own: the methods with a code address,
    # those of them whose compile was for a transfer ("X"), those with a failure line only.
    read -r hn hx hf < <(awk -F'\t' '
        $1 == "Compiling" { if ($2 ~ / X$/) x[substr($2, 1, length($2) - 2)] = 1; next }
        $1 == "0x00000000 F" { bad[$2] = 1; next }
        $1 ~ /^0x[0-9a-f]+  $/ { ok[$2] = 1 }
        END {
            for (m in ok) { n++; if (m in x) e++ }
            for (m in bad) if (!(m in ok)) f++
            print n + 0, e + 0, f + 0
        }' "$tmp/history.txt")
    [ "$n" -eq "$hn" ] && [ "$x" -eq "$hx" ] && [ "$f" -eq "$hf" ] ||
        fail "the line says $n compiled, $x entered, $f failed; the history $hn, $hx, $hf"
    grep -qxF "Compiling	{NBody}{main} X" "$tmp/history.txt" || fail "main was not compiled for its loop"
    [ "$n" -ge 10 ] || fail "only $n methods compiled"
    echo "summary as the history: $n compiled, $x entered from a loop, $f failed"
    ;;
output)
    java=$4
    "$java" -cp "$classes" NBody "$steps" >"$tmp/ref" </dev/null || fail "the reference runtime failed"
    cmp -s "$tmp/ref" "$tmp/out" || { diff "$tmp/ref" "$tmp/out"; fail "the output is not the reference's"; }
    echo "output as the reference's"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

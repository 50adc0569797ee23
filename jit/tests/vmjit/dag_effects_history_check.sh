#!/usr/bin/env bash
# The compile history's "DAG passes" line names what the DAG optimizer changed in each method:
#   dag_effects_history_check.sh "[EMULATOR] VMRUN" CLASSES HOST_JAVA OPTIONS
# vj.DagEffects runs under OPTIONS (every DAG transformation on, loops kept tested at the top),
# then with check elimination, full unrolling, induction removal and load reuse switched off;
# both print what the host's Java runtime prints. With the passes on (worked out from the
# sources): sum's size check goes (its null check stays, the array's first use), fill is
# versioned behind one guard and its common copy loses its checks, three's loop of three trips
# is unrolled, count's counter becomes its closed form, twice's second read of a[1] reuses the
# first; sumRem, a loop to the length summing remainders, loses its size check as sum does, the
# remainder read as the first word of the pair that the combined division leaves; strided, a loop
# to a parameter, is versioned behind one guard and its second counter (j += 3, read after the
# loop) becomes its closed form. With them off
# no line names a change of those kinds. A third run under the default option string (empty)
# unrolls threeRem, a loop of three trips adding remainders, and compiles sumRem through the
# DAG optimizer too (no line: the method passed over).
vm=$1 cp=$2 java=$3 opts=$4
. "$(dirname "$0")/dump_lib.sh" dageffects
timeout -k 5 300 "$java" -cp "$cp" vj.DagEffects >"$tmp/ref.out" 2>/dev/null </dev/null
[ -s "$tmp/ref.out" ] || fail "the host's Java runtime printed nothing"
run() { # run <tag> <options>: the run's "DAG passes" lines of vj.DagEffects in $tmp/<tag>.lines
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_COMPILING="$tmp/$1.hist" timeout -k 5 300 $vm -cp "$cp" vj.DagEffects \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed: $(head -5 "$tmp/$1.err")"
    cmp -s "$tmp/$1.out" "$tmp/ref.out" || { diff "$tmp/$1.out" "$tmp/ref.out"; fail "$1: output differs from the host's"; }
    grep "^DAG passes	{vj/DagEffects}" "$tmp/$1.hist" >"$tmp/$1.lines"
}
# line <tag> <method>: the method's line
line() {
    local l
    l=$(grep -F "{vj/DagEffects}{$2(" "$tmp/$1.lines")
    [ -n "$l" ] || fail "$1: no DAG passes line for $2"
    echo "$l"
}
run on "$opts"
run off "$opts;NDOPT_VERSION;NDOPT_SIMPLIFY;NDOPT_INDUCTION;NDOPT_COMMON"
run default ""
while IFS='|' read -r m want; do
    l=$(line on "$m")
    [[ $l =~ $want ]] || fail "on: $m: '$l' does not name '$want'"
    echo "$m: $want"
done <<'TABLE'
sum|, 1 check removed($|,)
fill|, [0-9]+ checks? removed, 1 guard installed($|,)
three|, 1 loop unrolled($|,)
count|, 1 induction removed($|,)
twice|, 1 load reused($|,)
sumRem|, 1 check removed($|,)
strided|, [0-9]+ checks? removed, 1 guard installed, 1 induction removed($|,)
TABLE
l=$(line default threeRem)
[[ $l =~ ,\ 1\ loop\ unrolled($|,) ]] || fail "default: threeRem: '$l' does not name '1 loop unrolled'"
line default sumRem >/dev/null
echo "threeRem under the default options: 1 loop unrolled"
for m in sum fill three count twice sumRem strided; do
    l=$(line off $m)
    if grep -Eq 'check|guard|loop|induction|load' <<<"$l"; then fail "off: $m: '$l' names a change"; fi
done
echo "vj.DagEffects: each change named in the history, none with the passes off; output the host's"

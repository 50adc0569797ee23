#!/usr/bin/env bash
# The bytecode idioms, seen in the IR dump of every method of vj.Idioms:
#   idiom_dump_check.sh "[EMULATOR] VMRUN_G" CLASSES OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.Idioms runs with the compile OPTIONS (which leave the idiom pass on) and debug option qopt
# for all its methods. The table below says, method by method, what the diamond of its
# conditional must have become by the rules of the pass: one NOT (IOP1/24), MAX or MIN
# (IOP2/7, IOP2/8, LOP2/7, LOP2/8), ABS (IOP1/23, LOP1/23) or conditional move quadruple, with
# no compare-and-branch left; or, for the shapes without a branch-free form, still its
# compare-and-branch and none of those operations. The one-arm shape (if (a < b) a = b) is no
# idiom, but goto elimination, which runs with the same bytecode-level passes, turns a branch
# over one store into a conditional move. vj.IdiomShapes.notShared has a NOT whose merge
# block has a third predecessor: its compare becomes the NOT in place, and the compare before it
# stays. The program's output must be the interpreter's.
set -u
vm=$1 cp=$2 opts=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/idiomdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect='
not IOP1/24
notStored IOP1/24
notInverted ICMOVE_I/
maxLt IOP2/7
minLt IOP2/8
minGt IOP2/8
maxGe IOP2/7
minLe IOP2/8
maxConst IOP2/7
minStored IOP2/8
lmax LOP2/7
lmin LOP2/8
lmaxStored LOP2/7
abs IOP1/23
absLe IOP1/23
labs LOP1/23
labsZeroFirst LOP1/23
choose ICMOVE_I/
chooseZero ICMOVE_I/
chooseVar ICMOVE_I/
chooseStored ICMOVE_I/
chooseByRef ICMOVE_A/
chooseByNull ICMOVE_A/
pickRef ACMOVE_I/
pickByNull ACMOVE_A/
pickStored ACMOVE_I/
notMax branch
negAbs branch
labsOne branch
chooseComputed branch
chooseLong branch
dmax branch
dmaxG branch
dabs branch
fmin branch
fabs branch
oneArm ICMOVE_I/
withCall branch
IdiomShapes.notShared IOP1/24+branch
'

export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT="$opts;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='qopt{vj/*}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.Idioms >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
# shellcheck disable=SC2086
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.Idioms >"$tmp/int.out" 2>/dev/null </dev/null
fi
grep -v -e '^---- IR ' -e '^  BB ' -e '^    ' -e '^  method_attrib' -e '^  n_' -e '^  dfa_attr' -e '^  dfs=' -e '^  shrink_table=' \
    -e '^  code ' "$tmp/run.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"

idiom_ops='IOP1/2[34] |[IL]OP2/[78] |LOP1/23 |CMOVE_'
branches='(ICMP1|ICMP2|ACMP1|ACMP2|LCMP_BRANCH|FCMP_BRANCH|DCMP_BRANCH)/'
n=0
while read -r m want; do
    [ -n "$m" ] || continue
    cls=Idioms
    case $m in *.*) cls=${m%%.*} m=${m#*.} ;; esac
    awk -v c="$cls" -v m="$m" '$0 ~ "^---- IR \\{vj/" c "\\}\\{" m "\\(" { p = 1; next } p && /^---- IR / { p = 0 } p' \
        "$tmp/run.out" >"$tmp/$m.txt"
    grep -q '^  BB ' "$tmp/$m.txt" || fail "no dump of $m"
    if [ "$want" = branch ]; then
        grep -Eq "$branches" "$tmp/$m.txt" || fail "$m: its compare-and-branch went"
        ! grep -Eq "$idiom_ops" "$tmp/$m.txt" || fail "$m: rewritten though no idiom fits: $(grep -E "$idiom_ops" "$tmp/$m.txt")"
    elif [ "${want%+branch}" != "$want" ]; then
        grep -qF "] ${want%+branch}" "$tmp/$m.txt" || fail "$m: no ${want%+branch} in its dump"
        [ "$(grep -cE "$branches" "$tmp/$m.txt")" -eq 1 ] || fail "$m: one compare-and-branch should stay"
    else
        grep -qF "] $want" "$tmp/$m.txt" || fail "$m: no $want in its dump"
        ! grep -Eq "$branches" "$tmp/$m.txt" || fail "$m: a compare-and-branch is left: $(grep -E "$branches" "$tmp/$m.txt")"
    fi
    n=$((n + 1))
done <<<"$expect"
echo "vj.Idioms: $n methods as the idiom rules want them; output as interpreted"

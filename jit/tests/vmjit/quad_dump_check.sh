#!/usr/bin/env bash
# The quadruple optimizer's passes in the pipeline, seen in the IR dumps of one compiled method:
#   quad_dump_check.sh "[EMULATOR] VMRUN" CLASSES [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.QuadShapes runs with debug option phases(il) for tryDivide, under NALL (the minimal path)
# and under NALL with the bytecode-level passes back on (NBCOPT{none}{none}, with NQCLASSFLOW):
# the dumps name the passes in the driver's order, the middle steps only in the second run, and
# the program prints what the interpreter prints; the compile history lists tryDivide compiled.
set -u
vm=$1 cp=$2 kept=${3:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quaddump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.QuadShapes >"$tmp/int.out" 2>/dev/null </dev/null
fi
run() { # run <tag> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILING="$tmp/$1.hist" LUMORA_COMPILEOPT="$2;SKIP(quiet){vj/*}{i_*}" \
        LUMORA_DEBUGOPT='phases(il){vj/QuadShapes}{tryDivide}' \
        timeout -k 5 300 $vm -cp "$cp" vj.QuadShapes >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1: the run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
    grep -q "^0x[0-9a-f]*  	{vj/QuadShapes}{tryDivide}\$" "$tmp/$1.hist" || fail "$1: tryDivide was not compiled"
    sed -n 's/^---- IR {vj\/QuadShapes}{tryDivide(II)I} after \(.*\)$/\1/p' "$tmp/$1.out" >"$tmp/$1.passes"
}
# in_order <tag> <pass>...: the passes appear in the dumps in this order (others between them).
in_order() {
    local tag=$1 k=0 line
    shift
    local want=("$@")
    while IFS= read -r line; do
        [ $k -lt ${#want[@]} ] && [ "$line" = "${want[$k]}" ] && k=$((k + 1))
    done <"$tmp/$tag.passes"
    [ $k -eq ${#want[@]} ] || { cat "$tmp/$tag.passes"; fail "$tag: no dump after ${want[$k]} in the driver's order"; }
}
run minimal NALL
in_order minimal generate_quadruple bb_straightening bb_renumbering dataflow_Q_copypropa dataflow_Q_deadstore \
    TransformForArchitecture_first TransformForArchitecture_last generate_Q_lvar_tbl dataflow_Q_livevar \
    add_and_allocate_color dataflow_athrow dataflow_Q_spoptimize dataflow_Q_delayed_index \
    dataflow_Q_constraint_back_propa propagate_non_rare_path_with_dfs_search
! grep -q -x -e cha_opt -e dataflow_Q_commoning "$tmp/minimal.passes" || fail "minimal: a middle step ran under NALL"
run base "NALL;NQCLASSFLOW;NBCOPT{none}{none}"
in_order base generate_quadruple rename_local_variables dataflow_Q_clsinitialize dataflow_Q_classflow \
    TransformForArchitecture_first cha_opt dataflow_Q_nullcheck dataflow_Q_fsescape dataflow_Q_arraycheck \
    dataflow_Q_commoning dataflow_Q_bwd_copypropa dataflow_Q_explicit_nullcheck coloring_driver \
    bb_goto_elimination TransformForArchitecture_last dataflow_Q_livevar dataflow_athrow dataflow_Q_calldom \
    dataflow_Q_delayed_index propagate_non_rare_path_with_dfs_search
echo "tryDivide: $(wc -l <"$tmp/minimal.passes") passes dumped on the minimal path, $(wc -l <"$tmp/base.passes") with the middle steps"

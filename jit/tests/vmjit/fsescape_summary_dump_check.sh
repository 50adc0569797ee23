#!/usr/bin/env bash
# Objects handed to callees that are not inlined, seen in the IR dumps of vj.Summaries:
#   fsescape_summary_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS [KEPT]
# Without inlining, stays: the box goes to its constructor and twice to a callee that only reads it; with the
# summaries the callees left, it is marked for the frame (0x400 in its second tag word); with
# "NQFSEA_SAVE" (no summaries kept) it stays on the heap. published: the callee stores the box
# into a static, so it stays on the heap either way. halfEscapes: of the two boxes handed to one
# callee, the one it only updates takes the frame, the one it publishes does not. coldCallee: its
# callee is compiled only after it, so it finds no summary and the box stays on the heap, unless
# "QFSEA_IPA" has the callee analysed on its bytecode. Every run prints what the interpreter prints
# (the run a baseline entry kept in the folder KEPT, when given).
vm=$1 cp=$2 copt=$3 kept=${4:-}
. "$(dirname "$0")/dump_lib.sh" fseasum
interpreted_output "$vm" "$cp" vj.Summaries "$tmp/int.out" "$kept"
run() { # run <name> <options>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='phases(il){vj/Summaries}{*}' \
        timeout -k 5 300 $vm -cp "$cp" vj.Summaries >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null ||
        fail "the run $1 failed"
    program_output "$tmp/$1.out" | cmp -s - "$tmp/int.out" || fail "$1: output differs from the interpreter's"
}
# dump <run> <method> <pass>: the dump after the first run of that pass.
dump() { ir_dump "$tmp/$1.out" "{vj/Summaries}{$2}" "$3"; }
marked() { # marked <run> <method>: 1 when its allocation carries the frame mark
    local new t2
    new=$(dump "$1" "$2" dataflow_Q_fsescape | grep -m1 ' NEW/') || fail "$1 $2: no allocation in the dump"
    t2=$(sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p' <<<"$new")
    echo $(((0x${t2:-0} & 0x400) != 0))
}
run on "$copt"
run off "$copt;NQFSEA_SAVE"
run ipa "$copt;QFSEA_IPA"
dump on 'stays(I)I' dataflow_Q_fsescape | grep -q 'INVOKE' || fail "stays: the calls are not in the dump"
[ "$(marked on 'stays(I)I')" = 1 ] || { dump on 'stays(I)I' dataflow_Q_fsescape; fail "stays: the box is not marked for the frame"; }
[ "$(marked off 'stays(I)I')" = 0 ] || fail "stays: without summaries the box takes the frame"
[ "$(marked on 'published(I)I')" = 0 ] || fail "published: a box the callee publishes takes the frame"
news=$(dump on 'halfEscapes(I)I' dataflow_Q_fsescape | grep ' NEW/' | sed -n 's/.* t2=\([0-9a-f]*\).*/\1/p;t;s/.*/0/p' | tr '\n' ' ')
read -r kept published_box <<<"$news"
[ $((0x${kept:-0} & 0x400)) -ne 0 ] && [ $((0x${published_box:-400} & 0x400)) -eq 0 ] ||
    { dump on 'halfEscapes(I)I' dataflow_Q_fsescape; fail "halfEscapes: the kept box in the frame, the published one not (t2: $news)"; }
[ "$(marked on 'coldCallee(I)I')" = 0 ] || fail "coldCallee: a callee compiled later gave its caller a summary"
[ "$(marked ipa 'coldCallee(I)I')" = 1 ] ||
    { dump ipa 'coldCallee(I)I' dataflow_Q_fsescape; fail "coldCallee: with QFSEA_IPA the box is not marked for the frame"; }
[ "$(marked ipa 'published(I)I')" = 0 ] || fail "published: with QFSEA_IPA a published box takes the frame"
echo "stays and the kept box of halfEscapes take the frame through their callees' summaries; published boxes stay on the heap; coldCallee's box takes it only under QFSEA_IPA"

#!/usr/bin/env bash
# Class flow over quadruples seen in the IR dumps of vj.QClassFlow:
#   qclassflow_dump_check.sh "[EMULATOR] VMRUN" CLASSES CHA_OPTIONS
# Under NALL;NBCOPT{none}{none} the first dump after dataflow_Q_classflow, against the dump just
# before it, shows in tests an instanceof of a fresh object folded to the literal 1 and a test
# of a parameter against Object turned into a null test; in casts fewer checkcasts; in calls
# virtual, interface and Object-method calls bound (call kind 4, no method operand) and null
# checks of fresh objects gone; in library Integer.hashCode and String.toString called through
# Object replaced by a field load and a move. With NQCLASSFLOW added every one of these checks
# fails. With the late run and call rewriting on, a throw caught in the same method becomes a
# jump, an identity equals a compare and an array copy an OPC_MEMCOPY. Under CHA_OPTIONS (the
# class hierarchy on) an equals called on a t/Plain, which does not override it, is a patchable
# guard falling through to the compare, the call behind it on the patched path.
set -u
vm=$1 cp=$2 cha_copt=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qcfdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2

# run <name> <options> <method>...: one run of the program under <options> dumping the IR of every
# <method> after each phase ($tmp/run.<name>; each dump's header names its method)
run() {
    local name=$1 copt=$2 spec='' m
    shift 2
    for m in "$@"; do spec+="{vj/QClassFlow}{$m}"; done
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$copt" LUMORA_DEBUGOPT="phases(il)$spec" \
        timeout -k 5 300 $vm -cp "$cp" vj.QClassFlow >"$tmp/run.$name" 2>"$tmp/run.$name.err" </dev/null ||
        fail "$name: the run dumping $* failed"
}
# method_dumps <run name> <method>: the dumps of <method> in that run
method_dumps() {
    awk -v m="{vj/QClassFlow}{$2(" '/^---- IR /{on = index($3, m) == 1} on' "$tmp/run.$1"
}
# The runs: the options with class flow on (NALL), with it off, with its late run and call
# rewriting on, and with the class hierarchy on, each dumping every method that is looked at
# under its options.
base="NALL;NBCOPT{none}{none}"
late="NALL;NBCOPT{none}{none};NINLINE_ATHROW{none}{none};NQCLASSFLOW_INLINING{none}{none};\
NINLINE_ARRAYCOPY{none}{none}"
run base "$base" tests casts calls library caught copies guarded
run noflow "NALL;NQCLASSFLOW;NBCOPT{none}{none}" tests casts calls library
run late "$late" caught calls copies
run cha "$cha_copt" guarded

# dump <tag> <run name> <method>: the IR before and after the first class-flow run of <method>
dump() {
    local out="$tmp/$1.$3.out"
    method_dumps "$2" "$3" >"$out"
    awk -v want="dataflow_Q_clsinitialize" '/^---- IR /{on = ($NF == want && !seen); if (on) seen = 1; next} on' \
        "$out" >"$tmp/$1.$3.before"
    awk -v want="dataflow_Q_classflow" '/^---- IR /{on = ($NF == want && !seen); if (on) seen = 1; next} on' \
        "$out" >"$tmp/$1.$3.after"
    [ -s "$tmp/$1.$3.before" ] || fail "$1: no dump of $3 before class flow"
    # with the pass off the step may not dump: then nothing changed
    [ -s "$tmp/$1.$3.after" ] || [ "$1" = off ] || fail "$1: no dump of $3 after the class-flow step"
    [ -s "$tmp/$1.$3.after" ] || cp "$tmp/$1.$3.before" "$tmp/$1.$3.after"
}
count() { grep -c -E "$1" "$2"; }

# check <tag>: the checks; prints one line per failed check, nothing when all hold
check() {
    local t=$1 b a
    b="$tmp/$t.tests.before" a="$tmp/$t.tests.after"
    [ "$(count '\] IMOVE I[0-9]+ <- I#1 .*t2=0008' "$a")" -gt "$(count '\] IMOVE I[0-9]+ <- I#1 .*t2=0008' "$b")" ] ||
        echo "tests: no instanceof folded to 1"
    local param
    param=$(sed -n 's/.*\] APARAM[^ ]* \(A[0-9]*\) <- A@1\/1 .*/\1/p' "$b" | head -n 1)
    [ -n "$param" ] && [ "$(count "\\] ACMP1/2 - <- $param " "$a")" -gt "$(count "\\] ACMP1/2 - <- $param " "$b")" ] ||
        echo "tests: the parameter's test against Object is no null test"
    b="$tmp/$t.casts.before" a="$tmp/$t.casts.after"
    [ "$(count '\] CHECKCAST' "$a")" -lt "$(count '\] CHECKCAST' "$b")" ] || echo "casts: no checkcast removed"
    b="$tmp/$t.calls.before" a="$tmp/$t.calls.after"
    for k in 8 9 11; do
        [ "$(count "\] [IAV]INVOKE\.$k/" "$a")" -lt "$(count "\] [IAV]INVOKE\.$k/" "$b")" ] ||
            echo "calls: no call of kind $k bound"
    done
    [ "$(count '\] [IAV]INVOKE\.4/0 ' "$a")" -ge 4 ] || echo "calls: fewer than 4 calls bound to their targets"
    [ "$(count '\] NULLCHECK' "$a")" -lt "$(count '\] NULLCHECK' "$b")" ] || echo "calls: no null check removed"
    b="$tmp/$t.library.before" a="$tmp/$t.library.after"
    [ "$(count '\] IGETFIELD I[0-9]+ <- A' "$a")" -gt "$(count '\] IGETFIELD I[0-9]+ <- A' "$b")" ] ||
        echo "library: hashCode of an Integer not turned into a field load"
    [ "$(count '\] [IA]INVOKE\.9/' "$a")" -lt "$(count '\] [IA]INVOKE\.9/' "$b")" ] ||
        echo "library: no Object-method call replaced"
    [ "$(count '\] AMOVE A[0-9]+ <- A' "$a")" -gt "$(count '\] AMOVE A[0-9]+ <- A' "$b")" ] ||
        echo "library: toString of a String not turned into a move"
}

for m in tests casts calls library; do
    dump on base $m
    dump off noflow $m
done
check on >"$tmp/on.failed"
if [ -s "$tmp/on.failed" ]; then
    cat "$tmp/on.failed"
    fail "class flow did not rewrite what it must"
fi
check off >"$tmp/off.failed"
n_checks=11
[ "$(wc -l <"$tmp/off.failed")" -eq $n_checks ] || {
    cat "$tmp/off.failed"
    fail "with NQCLASSFLOW only $(wc -l <"$tmp/off.failed") of the $n_checks checks fail"
}
echo "class flow: all $n_checks rewrites seen, none of them with NQCLASSFLOW"

# The late run for throws, the call rewriting after the final walk and the array copies in line,
# with the options that let them run: in caught, the last class-flow dump holds fewer throws and
# more jumps than the dump before class flow; in calls, an equals of java/lang/Object on an
# object made there is a conditional move on the two references after the first run; in copies,
# at least four copies are OPC_MEMCOPY after it. Without those options (all are in NALL) every
# one of these checks fails.
late_dump() { # late_dump <tag> <run name> <method>
    local out="$tmp/$1.$3.out"
    method_dumps "$2" "$3" >"$out"
    awk -v want="dataflow_Q_clsinitialize" '/^---- IR /{on = ($NF == want && !seen); if (on) seen = 1; next} on' \
        "$out" >"$tmp/$1.$3.before"
    # the last class-flow dump: the late run's when it changed anything
    awk -v want="dataflow_Q_classflow" '/^---- IR /{if ($NF == want) {n++; on = 1} else on = 0; next}
        on {print n "\t" $0}' "$out" >"$tmp/$1.$3.all"
    local last
    last=$(cut -f1 "$tmp/$1.$3.all" | tail -n 1)
    awk -F'\t' -v n="$last" '$1 == n {sub(/^[^\t]*\t/, ""); print}' "$tmp/$1.$3.all" >"$tmp/$1.$3.late"
    awk -F'\t' '$1 == 1 {sub(/^[^\t]*\t/, ""); print}' "$tmp/$1.$3.all" >"$tmp/$1.$3.after"
    [ -s "$tmp/$1.$3.before" ] || fail "$1: no dump of $3 before class flow"
}
late_check() {
    local t=$1 b a
    b="$tmp/$t.caught.before" a="$tmp/$t.caught.late"
    [ "$(count '\] ATHROW' "$a")" -lt "$(count '\] ATHROW' "$b")" ] || echo "throws: no throw turned into a jump"
    [ "$(count '\] GOTO' "$a")" -gt "$(count '\] GOTO' "$b")" ] || echo "throws: no jump added"
    b="$tmp/$t.calls.before" a="$tmp/$t.calls.after"
    [ "$(count '\] ICMOVE_A/2 I[0-9]+ <- \[A' "$a")" -gt "$(count '\] ICMOVE_A/2 I[0-9]+ <- \[A' "$b")" ] ||
        echo "equals: no identity equals turned into a compare"
    b="$tmp/$t.copies.before" a="$tmp/$t.copies.after"
    [ "$(count '\] MEMCOPY' "$a")" -ge 4 ] && [ "$(count '\] MEMCOPY' "$b")" -eq 0 ] ||
        echo "copies: fewer than 4 array copies in line"
}
for m in caught calls copies; do
    late_dump on late $m
    late_dump off base $m
done
late_check on >"$tmp/late_on.failed"
if [ -s "$tmp/late_on.failed" ]; then
    cat "$tmp/late_on.failed"
    fail "the late run or the call rewriting did not rewrite what it must"
fi
late_check off >"$tmp/late_off.failed"
[ "$(wc -l <"$tmp/late_off.failed")" -eq 4 ] || {
    cat "$tmp/late_off.failed"
    fail "without the options only $(wc -l <"$tmp/late_off.failed") of the 4 checks fail"
}
echo "class flow: throws turned into jumps, identity equals into compares and array copies in line, none without their options"

# The guarded compare: in guarded, after the first class-flow run, a block ending in a CHA_PATCH
# on the receiver and a compare of it, and the call (kind 9 before) dispatched through a new
# method-block load; with the class hierarchy off (NALL) the call still goes through the slot,
# but there is neither guard nor compare.
guard_check() {
    local a="$tmp/$1.guarded.after" b="$tmp/$1.guarded.before"
    [ "$(count '\] CHA_PATCH' "$a")" -ge 1 ] || echo "guarded: no class-hierarchy guard"
    [ "$(count '\] ICMOVE_A/2 I[0-9]+ <- \[A' "$a")" -ge 1 ] || echo "guarded: no compare on the fast path"
    [ "$(count '\] IINVOKE\.8/0 ' "$a")" -ge 1 ] && [ "$(count '\] IINVOKE\.9/' "$a")" -lt "$(count '\] IINVOKE\.9/' "$b")" ] ||
        echo "guarded: no Object-method call dispatched through its slot"
}
late_dump on cha guarded
late_dump off base guarded
guard_check on >"$tmp/guard_on.failed"
if [ -s "$tmp/guard_on.failed" ]; then
    cat "$tmp/guard_on.failed"
    fail "equals on a class that does not override it is no guarded compare"
fi
guard_check off >"$tmp/guard_off.failed"
[ "$(grep -c -e 'no class-hierarchy guard' -e 'no compare on the fast path' "$tmp/guard_off.failed")" -eq 2 ] &&
    [ "$(wc -l <"$tmp/guard_off.failed")" -eq 2 ] || {
    cat "$tmp/guard_off.failed"
    fail "with NALL the guard and the compare must be missing, the call through the slot present"
}
echo "class flow: equals on an overridable class is a guarded compare, not with NALL"

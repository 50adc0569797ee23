#!/bin/bash
# Inlining in the IR dump: Inlined runs on the VM with the inlining options (every other optional
# pass off), its output the interpreter's, and the dump after the bytecode optimizer of five of
# its methods names the Java frames inlined into them: for each, the method, the frame it was
# inlined into and the position of the call there (worked out by hand from the class file). The
# callees are all tiny ones, inlined by the tiny rule: the options must leave it on (no NMI_TINY).
# With inlining off (NINLINING), or the tiny rule off (NMI_TINY), the same dumps name no inlined
# frame. InlinedHandlers runs the same way: the dumps of its methods with handlers, or with callees
# that have handlers, name the frames inlined into them, and their exception tables hold the
# entries of the method and of every inlined callee (counted by hand from the class file).
#   inline_dump_check.sh "<vm command>" <classpath> <inlining options, separated by ";">
set -u
vm=$1 cp=$2 copt=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/inlinedump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
prog=Inlined
run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT="bopt{vj/$prog}{*}" timeout -k 5 300 $vm -cp "$cp" vj.$prog \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "vj.$prog failed under $2"
    # (the program's own lines that start with two blanks go with the dump's)
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - <(grep -v '^  ' "$tmp/int.out") ||
        fail "output under $2 differs from the interpreter's"
}
dump() { # dump <tag> <method with signature>: the method's dump
    sed -n "/^---- IR {vj\/$prog}{$2} after the bytecode optimizer/,/^  dfs=/p" "$tmp/$1.out"
}
frames() { # frames <tag> <method with signature>: the frame lines of the method's dump
    dump "$@" | grep '^  frame '
}
interpreted() {
    # shellcheck disable=SC2086
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.$prog >"$tmp/int.out" 2>/dev/null </dev/null
}
interpreted
case ";$copt;" in *";NMI_TINY;"*) fail "the options keep tiny callees out: $copt" ;; esac
run on "$copt"
run off "$copt;NINLINING"
run notiny "$copt;NMI_TINY"

cat >"$tmp/outer.want" <<'END'
  frame 1 {vj/Inlined}{middle(I)I} in frame 0 at pc 1
  frame 2 {vj/Inlined}{check(I)I} in frame 1 at pc 4
END
cat >"$tmp/deep.want" <<'END'
  frame 1 {vj/Inlined}{twice(I)I} in frame 0 at pc 5
  frame 2 {vj/Inlined}{sum3(III)I} in frame 0 at pc 8
  frame 3 {vj/Inlined}{twice(I)I} in frame 2 at pc 1
  frame 4 {vj/Inlined}{twice(I)I} in frame 2 at pc 5
END
cat >"$tmp/fetch.want" <<'END'
  frame 1 {vj/Inlined}{element([II)I} in frame 0 at pc 2
END
# The synchronized callees keep their monitors: the frames say so.
cat >"$tmp/bumpMany.want" <<'END'
  frame 1 {vj/Inlined}{bump(I)V} in frame 0 at pc 11 synchronized
  frame 2 {vj/Inlined}{guarded(I)I} in frame 0 at pc 21 synchronized
  frame 3 {vj/Inlined}{share(I)I} in frame 2 at pc 1 synchronized
END
# A final class's method called virtually is bound directly.
cat >"$tmp/boxed.want" <<'END'
  frame 1 {vj/Inlined$Box}{twiceOver()I} in frame 0 at pc 6
END
for m in 'outer(I)I' 'deep(I)I' 'fetch(\[II)I' 'bumpMany(L[^;]*;I)I' 'boxed(L[^;]*;I)I'; do
    name=${m%%(*}
    grep -q "^---- IR {vj/Inlined}{$m} after the bytecode optimizer" "$tmp/on.out" || fail "no dump of $name"
    frames on "$m" >"$tmp/$name.got"
    diff -u "$tmp/$name.want" "$tmp/$name.got" >&2 || fail "$name: inlined frames differ"
    grep -q "^---- IR {vj/Inlined}{$m} after the bytecode optimizer" "$tmp/off.out" || fail "no dump of $name (off)"
    [ -z "$(frames off "$m")" ] || fail "$name: inlined frames with inlining off"
    grep -q "^---- IR {vj/Inlined}{$m} after the bytecode optimizer" "$tmp/notiny.out" || fail "no dump of $name (tiny off)"
    [ -z "$(frames notiny "$m")" ] || fail "$name: inlined frames with the tiny rule off"
    echo "$name: $(wc -l <"$tmp/$name.got") inlined frames as worked out; none with inlining or the tiny rule off"
done

# Handlers: for each method, its exception-table entries with the inlined callees' (the method's
# own and each inlined callee's, from the class file), then the frames of the program's own
# methods inlined into it (frame numbers count the library's frames too).
prog=InlinedHandlers
cat >"$tmp/handlers.want" <<'END'
caughtInCaller
  {vj/InlinedHandlers}{inner(II)I} in frame 0 at pc 3
  {vj/InlinedHandlers}{divide(II)I} in frame 1 at pc 2
  {vj/InlinedHandlers}{element([II)I} in frame 0 at pc 8

caughtInCallee
  {vj/InlinedHandlers}{safeDivide(II)I} in frame 0 at pc 2
  {vj/InlinedHandlers}{safeDivide(II)I} in frame 0 at pc 7

callsCaught
  {vj/InlinedHandlers}{safeCall(I)I} in frame 0 at pc 1
  {vj/InlinedHandlers}{safeCall(I)I} in frame 0 at pc 7

throughFinally
  {vj/InlinedHandlers}{guardedDivide(II)I} in frame 0 at pc 2
  {vj/InlinedHandlers}{divide(II)I} in frame 1 at pc 2
  {vj/InlinedHandlers}{guardedDivide(II)I} in frame 0 at pc 9
  {vj/InlinedHandlers}{divide(II)I} in frame 3 at pc 2

aroundNested
  {vj/InlinedHandlers}{nested([III)I} in frame 0 at pc 3
  {vj/InlinedHandlers}{element([II)I} in frame 0 at pc 12

inLoop
  {vj/InlinedHandlers}{divide(II)I} in frame 0 at pc 21
  {vj/InlinedHandlers}{element([II)I} in frame 0 at pc 27
  {vj/InlinedHandlers}{length(Ljava/lang/String;)I} in frame 0 at pc 38

shared
  {vj/InlinedHandlers}{share(I)I} in frame 0 at pc 2 synchronized

held
  {vj/InlinedHandlers}{holdingInHandler(I)I} in frame 0 at pc 2 synchronized

END
interpreted
run on "$copt"
run off "$copt;NINLINING"
while read -r m entries; do
    name=${m%%(*}
    grep -q "^---- IR {vj/$prog}{$m} after the bytecode optimizer" "$tmp/on.out" || fail "no dump of $name"
    dump on "$m" | grep -q "n_exception_handler_entry=$entries\$" ||
        fail "$name: not $entries exception-table entries: $(dump on "$m" | grep -o 'n_exception_handler_entry=.*')"
    frames on "$m" | grep "{vj/$prog}" | sed 's/^  frame [0-9]* /  /' >"$tmp/$name.got"
    sed -n "/^$name\$/,/^\$/p" "$tmp/handlers.want" | sed '1d;/^$/d' >"$tmp/$name.want"
    diff -u "$tmp/$name.want" "$tmp/$name.got" >&2 || fail "$name: inlined frames differ"
    [ -z "$(frames off "$m")" ] || fail "$name: inlined frames with inlining off"
    echo "$name: $entries exception-table entries, $(wc -l <"$tmp/$name.got") frames inlined as worked out"
done <<'END'
caughtInCaller(\[III)I 3
caughtInCallee(II)I 2
callsCaught(I)I 3
throughFinally(II)I 3
aroundNested(\[III)I 4
inLoop(\[I\[L[^;]*;)I 3
shared(L[^;]*;I)I 1
held(L[^;]*;I)L[^;]*; 1
END
exit 0

#!/bin/bash
# Inlining in the IR dump: Inlined runs on the VM with the inlining options (every other optional
# pass off), its output the interpreter's, and the dump after the bytecode optimizer of five of
# its methods names the Java frames inlined into them: for each, the method, the frame it was
# inlined into and the position of the call there (worked out by hand from the class file). The
# callees are all tiny ones, inlined by the tiny rule: the options must leave it on (no NMI_TINY).
# With inlining off (NINLINING), or the tiny rule off (NMI_TINY), the same dumps name no inlined
# frame.
#   inline_dump_check.sh "<vm command>" <classpath> <inlining options, comma-separated>
set -u
vm=$1 cp=$2 copt=${3//,/;}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/inlinedump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
dumps='bopt{vj/Inlined}{*}'
run() { # run <tag> <options>
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT="$dumps" timeout -k 5 300 $vm -cp "$cp" vj.Inlined \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "vj.Inlined failed under $2"
    # (the program's own lines that start with two blanks go with the dump's)
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - <(grep -v '^  ' "$tmp/int.out") ||
        fail "output under $2 differs from the interpreter's"
}
frames() { # frames <tag> <method with signature>: the frame lines of the method's dump
    sed -n "/^---- IR {vj\/Inlined}{$2} after the bytecode optimizer/,/^  dfs=/p" "$tmp/$1.out" | grep '^  frame '
}
# shellcheck disable=SC2086
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.Inlined >"$tmp/int.out" 2>/dev/null </dev/null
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
exit 0

#!/bin/sh
# Runs corpus programs on the VM with the compiler loaded and every optional pass switched off
# (NALL), or the compile options STAGE_COPT names, compile attempts traced:
#   [STAGE_COPT=OPTIONS] stage_check.sh "<vm command>" <classpath> <program>...
# Every attempt gets past the bytecode optimizer (no attempt leaves at its step, 10), the
# program's output and exit status are the interpreter's, and each program makes compile attempts.
vm=$1 cp=$2
shift 2
copt=${STAGE_COPT:-NALL}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for p in "$@"; do
    VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILEOPT="$copt;COMPILING" $vm -cp "$cp" "$p.Main" >"$tmp/jit.out" 2>"$tmp/jit.err"
    jit_rc=$?
    $vm -Djava.compiler=NONE -cp "$cp" "$p.Main" >"$tmp/int.out" 2>/dev/null
    int_rc=$?
    [ "$jit_rc" -eq "$int_rc" ] || fail "$p: exit status $jit_rc, interpreted $int_rc"
    attempts=$(grep -c '^Compiling	' "$tmp/jit.err")
    [ "$attempts" -gt 0 ] || fail "$p: no compile attempt"
    grep -o 'Failed longjmp=-10,[^{]*{[^}]*}' "$tmp/jit.out" | head -5 | grep . && fail "$p: attempts left at the bytecode optimizer"
    # the notes of failed stages, flushed as they happen (between a print and its line end too)
    perl -0pe 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/jit.out" | cmp -s - "$tmp/int.out" || fail "$p: output differs from the interpreter's"
    echo "$p: $attempts attempts, none left at the bytecode optimizer, output as interpreted"
done
exit 0

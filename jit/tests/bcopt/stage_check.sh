#!/bin/sh
# Runs corpus programs on the VM with the compiler loaded and every optional pass switched off
# (NALL), or the compile options STAGE_COPT names, compile attempts traced:
#   [STAGE_COPT=OPTIONS] [STAGE_INTERPRETED=DIR] stage_check.sh "<vm command>" <classpath> <program>...
# Every attempt gets past the bytecode optimizer (no attempt leaves at its step, 10), the
# program's output and exit status are the interpreter's, and each program makes compile attempts.
# STAGE_INTERPRETED names the folder of the interpreted runs kept for the corpus programs
# (<program>.out and <program>.rc, the fixture jitlink.interpreted.<program>); without it each
# program also runs interpreted here. Each run has a scratch folder of its own as its working
# directory (programs that write files write the same names in every run).
vm=$1 cp=$2
shift 2
copt=${STAGE_COPT:-NALL}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for p in "$@"; do
    rm -rf "$tmp/cwd" && mkdir "$tmp/cwd"
    (cd "$tmp/cwd" && VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILEOPT="$copt;COMPILING" $vm -cp "$cp" "$p.Main") \
        >"$tmp/jit.out" 2>"$tmp/jit.err"
    jit_rc=$?
    if [ -n "${STAGE_INTERPRETED:-}" ]; then
        cp "$STAGE_INTERPRETED/$p.out" "$tmp/int.out" 2>/dev/null &&
            int_rc=$(cat "$STAGE_INTERPRETED/$p.rc" 2>/dev/null) ||
            fail "$p: no interpreted run kept in $STAGE_INTERPRETED"
    else
        rm -rf "$tmp/cwd" && mkdir "$tmp/cwd"
        (cd "$tmp/cwd" && $vm -Djava.compiler=NONE -cp "$cp" "$p.Main") >"$tmp/int.out" 2>/dev/null
        int_rc=$?
    fi
    [ "$jit_rc" -eq "$int_rc" ] || fail "$p: exit status $jit_rc, interpreted $int_rc"
    attempts=$(grep -c '^Compiling	' "$tmp/jit.err")
    [ "$attempts" -gt 0 ] || fail "$p: no compile attempt"
    grep -o 'Failed longjmp=-10,[^{]*{[^}]*}' "$tmp/jit.out" | head -5 | grep . && fail "$p: attempts left at the bytecode optimizer"
    # the notes of failed stages, flushed as they happen (between a print and its line end too)
    perl -0pe 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/jit.out" | cmp -s - "$tmp/int.out" || fail "$p: output differs from the interpreter's"
    echo "$p: $attempts attempts, none left at the bytecode optimizer, output as interpreted"
done
exit 0

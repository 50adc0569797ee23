#!/bin/sh
# Runs corpus programs on vmrun with the compiler loaded and with -Djava.compiler=NONE.
#   jitcheck.sh compare "<vm command>" <classpath> <program>...
#       each program gives the same standard output, standard error and exit status both ways
#       (the compiler asked for a compilation after VARDEN_MIXED_MODE_THRESHOLD calls), and the
#       compile history of the run with the compiler lists some method compiled.
#   jitcheck.sh history "<vm command>" <classpath> <program> [<program calling no method 65000 times>]
#       under the default options (LUMORA_COMPILEOPT unset), LUMORA_COMPILING=stderr: one
#       "Compiling" line and one result line per attempt; methods compiled, each at its first
#       try (no stage left an attempt: no "Failed longjmp" note on standard output, after which
#       the level would drop); the only failed attempts are methods the front end refuses by
#       design (a dynamic call site), each named so in a "Gave up" line ahead of its failure
#       line; natives the machine calls itself are never attempted; a history file starts with
#       its header.
#   jitcheck.sh compiled "<vm command>" <classpath> <program> <method>...
#       the compile history lists each method of <program>.Main compiled and none failed.
#   jitcheck.sh missing "<vm command>" <classpath> <program>
#       -Djava.compiler=NoSuchJit: a warning, then the program runs interpreted.
#   jitcheck.sh interpreted "<vm command>" <classpath> <folder> <program>
#       the interpreted run (-Djava.compiler=NONE), kept in <folder> for the compare runs of
#       the same build that name it (one interpreted run per program however many variants).
# JITCHECK_VM_OPTIONS (environment): further vm options for every run (heap limits).
# JITCHECK_INTERPRETED (environment, compare): the folder of the interpreted runs kept by the
#       interpreted mode, used instead of running each program interpreted again.
mode=$1 vm=$2 cp=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() { # run <tag> <program> [vm options...] ; output in $tmp/<tag>.out/.err/.rc
    # Each run in a folder of its own: programs that write files (fileio) write the same names
    # in every variant, and the variants run at the same time.
    tag=$1 prog=$2
    shift 2
    mkdir -p "$tmp/cwd.$tag"
    (cd "$tmp/cwd.$tag" && $vm "$@" $JITCHECK_VM_OPTIONS -cp "$cp" "$prog.Main") >"$tmp/$tag.out" 2>"$tmp/$tag.err"
    echo $? >"$tmp/$tag.rc"
}

same() { # same <run1> <run2> <what>: runs named by the path of their files without .out/.err/.rc
    local a= b=
    for s in out err rc; do
        # exit statuses are one line each, written by run(): compared by the shell itself
        if [ $s = rc ] && read -r a <"$1.rc" && read -r b <"$2.rc" && [ "$a" = "$b" ]; then
            continue
        fi
        cmp -s "$1.$s" "$2.$s" || { diff "$1.$s" "$2.$s" | head -20; fail "$3: $s differs"; }
    done
}

interpreted() { # the interpreted run of <program> as $int.*: run now, or the kept one read where it lies
    int=$tmp/int
    if [ -z "${JITCHECK_INTERPRETED:-}" ]; then
        run int "$1" -Djava.compiler=NONE
        return
    fi
    int=$JITCHECK_INTERPRETED/$1
    for s in out err rc; do
        [ -f "$int.$s" ] && [ -r "$int.$s" ] || fail "$1: no interpreted run kept in $JITCHECK_INTERPRETED"
    done
}

case $mode in
interpreted)
    dir=$1 p=$2
    mkdir -p "$dir"
    # a run that does not finish leaves nothing behind for the compare runs
    rm -f "$dir/$p.out" "$dir/$p.err" "$dir/$p.rc"
    run int "$p" -Djava.compiler=NONE
    for s in out err; do cp "$tmp/int.$s" "$dir/$p.$s"; done
    cp "$tmp/int.rc" "$dir/$p.rc"
    echo "$p: interpreted run kept, exit status $(cat "$tmp/int.rc")"
    ;;
compare)
    for p in "$@"; do
        rm -f "$tmp/history.txt"
        VARDEN_MIXED_MODE_THRESHOLD=${VARDEN_MIXED_MODE_THRESHOLD:-2} LUMORA_COMPILING="$tmp/history.txt" run jit "$p"
        interpreted "$p"
        same "$tmp/jit" "$int" "$p"
        # the run with the compiler ran compiled code: some method compiled
        n=$(grep -c '^0x0*[1-9a-f][0-9a-f]*  	{' "$tmp/history.txt")
        [ "$n" -gt 0 ] || fail "$p: no method compiled (LUMORA_COMPILEOPT=${LUMORA_COMPILEOPT:-})"
        read -r rc <"$tmp/jit.rc"
        echo "$p: same output, exit status $rc, $n methods compiled"
    done
    ;;
history)
    p=$1
    unset LUMORA_COMPILEOPT
    VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILING=stderr run hist "$p"
    run int "$p" -Djava.compiler=NONE
    attempts=$(grep -c '^Compiling	{[^}]*}{[^}]*} *$' "$tmp/hist.err")
    failures=$(grep -c '^0x00000000 F	{[^}]*}{[^}]*}$' "$tmp/hist.err")
    compiled=$(grep -c '^0x0*[1-9a-f][0-9a-f]*  	{[^}]*}{[^}]*}$' "$tmp/hist.err")
    # The notes of failing stages go to the standard output as they happen, flushed at once: one
    # can fall between a print and its line end.
    note='Failed longjmp=-[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}'
    stages=$(grep -oE "$note" "$tmp/hist.out" | wc -l)
    [ "$attempts" -gt 0 ] || fail "no compile attempt in the history"
    [ "$attempts" -eq $((failures + compiled)) ] ||
        fail "$attempts attempts but $failures failure and $compiled compiled lines"
    [ "$compiled" -gt 0 ] || fail "no method compiled"
    # An attempt that left through a stage's exit notes it on the standard output, and the loop
    # would go on at a lower level: under the default options none does.
    [ "$stages" -eq 0 ] || { grep -oE "$note" "$tmp/hist.out" | head -5; fail "$stages attempts left by a stage's exit"; }
    # Every failed attempt is a method the front end refuses by design, named so in the history
    # ahead of its failure line (a native of the machine itself would be named as such: it is
    # never offered to the compiler).
    by_design='a dynamic call site (invokedynamic): the method stays interpreted'
    awk -F'\t' -v ok="$by_design" '/^Compiling\t/ { why = ""; next }
         /^Gave up\t/ { why = $2; if (substr(why, length(why) - length(ok) + 1) != ok) { print "gave up: " $0; bad = 1 }
                        sub(/\} .*/, "}", why); next }
         /^0x00000000 F\t/ { m = $2; if (why == "" || index(why, m) != 1) { print "unnamed: " $0; bad = 1 } why = ""; next }
         END { exit bad }' "$tmp/hist.err" || fail "an attempt failed other than by design, or without its reason"
    # a class loaded before the compiler started and one linked after it
    grep -q '^Compiling	{java/lang/Object}{<init>}' "$tmp/hist.err" || fail "Object.<init> was not attempted"
    grep -q "^Compiling	{$p/Main}{" "$tmp/hist.err" || fail "no method of $p.Main was attempted"
    # every attempt line is followed by the result line of the same method
    awk -F'\t' '/^Resolving / { next }
         /^Compiling\t/ { if (want != "") bad = 1; want = $2; sub(/ *[A-Z]? *$/, "", want); sub(/\(.*/, "}", want); next }
         /^0x[0-9a-f]* [ F]\t/ { if ($2 != want) bad = 1; want = ""; next }
         END { exit bad || want != "" }' "$tmp/hist.err" || fail "an attempt line without its result line"
    perl -0pe "s/$note\\n//g" "$tmp/hist.out" | cmp -s - "$tmp/int.out" || fail "program output changed"
    cmp -s "$tmp/hist.rc" "$tmp/int.rc" || fail "exit status changed"
    VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILING="$tmp/history.txt" run file "$p"
    grep -q '^\*\*\*\* LUMORA Compile History \*\*\*\* ' "$tmp/history.txt" || fail "no header in the history file"
    grep -q '^0x[0-9a-f]* [ F]	{' "$tmp/history.txt" || fail "no attempt in the history file"
    # a countdown the second program's calls never run out: no attempt at all there
    if [ -n "$2" ]; then
        VARDEN_MIXED_MODE_THRESHOLD=2 LUMORA_COMPILING=stderr run low "$2"
        VARDEN_MIXED_MODE_THRESHOLD=65000 LUMORA_COMPILING=stderr run high "$2"
        grep -q '^Compiling	' "$tmp/low.err" || fail "$2: no attempt with a countdown of 2"
        ! grep -q '^Compiling	' "$tmp/high.err" || fail "$2: an attempt before the countdown ran out"
    fi
    echo "$p: $attempts compile attempts, $compiled compiled at their first try, $failures refused by design"
    ;;
compiled)
    p=$1
    shift
    LUMORA_COMPILING="$tmp/history.txt" run hist "$p"
    for m in "$@"; do
        grep -q "^0x[0-9a-f]*  	{$p/Main}{$m}\$" "$tmp/history.txt" || { grep "{$p/Main}" "$tmp/history.txt"; fail "$p.$m was not compiled"; }
        ! grep -q "^0x00000000 F	{$p/Main}{$m}\$" "$tmp/history.txt" || fail "a compilation of $p.$m failed"
    done
    echo "$p: $* compiled"
    ;;
missing)
    p=$1
    run none "$p" -Djava.compiler=NoSuchJit
    run int "$p" -Djava.compiler=NONE
    grep -q '^Warning: JIT compiler "NoSuchJit" not found (.*); the methods will be interpreted\.$' "$tmp/none.err" ||
        { cat "$tmp/none.err"; fail "no warning for the missing compiler"; }
    grep -v '^Warning: JIT compiler "NoSuchJit"' "$tmp/none.err" >"$tmp/none.err2"
    mv "$tmp/none.err2" "$tmp/none.err"
    same "$tmp/none" "$tmp/int" "$p"
    echo "$p: warned, then interpreted"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

#!/usr/bin/env bash
# Runs one launcher case the way a user would: the launcher copied into a Java home of its
# own, started from this script, its exit code, output, error output and the virtual machine
# library's record compared with the expected transcript.
#
#   run_case.sh CASES EXPECTED_DIR WORK_DIR NAME
#
# Environment: LAUNCHER_BIN (the launchers' folder), the test libraries RECVM (recording),
# HALFVM, NEEDSGONE and JVMBRIDGE, REAL_JVM (libjvm.so of a real i386 runtime), TEST_CLASSES
# (the test classes; @CLASSES@ in the arguments and environment), TEST_JAR (a jar named
# com.varden.CosNaming.TransientNameServer put in the working folder), EMULATOR (runs the
# 32-bit launcher; may be empty).
#
# CASES lines: name | home layout | environment | program | arguments
# Home layouts:
#   std         lib/libjava*.so, lib/classic/libjvm*.so (recording), lib/classic/Xusage.txt
#   no-xusage   std without Xusage.txt
#   jre         std below jre/
#   fennik      std and lib/Fennik/libjvm*.so
#   no-java     no libjava*.so
#   no-jvm      no libjvm*.so
#   half-jvm    a libjvm without JNI_GetDefaultJavaVMInitArgs
#   needs-gone  a libjvm that needs a library nobody has
#   real        the real runtime's libjava.so and libjvm.so
#   bridge      the real runtime behind jvmbridge
# The real layouts also get the test classes below classes/ (tarnel's class path). The real
# runtime runs with -Xint: its compiled code does not survive the emulator. Stack-trace lines
# of the real runtime's own classes are left out of the transcript.
# UPDATE=1 writes the transcript as the expected one, but only for a case whose exit code and
# lines are those of musts.txt.
set -u
cases=$1 expected_dir=$2 work=$3 name=$4
bindir=$LAUNCHER_BIN recvm=$RECVM halfvm=$HALFVM emu=${EMULATOR:-}

line=$(grep -E "^${name}[[:space:]]*\|" "$cases" | head -1)
if [ -z "$line" ]; then
    echo "no case $name in $cases" >&2
    exit 2
fi
IFS='|' read -r _ layout envs prog args <<<"$line"
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
layout=$(trim "$layout") envs=$(trim "$envs") prog=$(trim "$prog") args=$(trim "$args")

dir=$work/$name
rm -rf "$dir"
home=$dir/home
mkdir -p "$home/bin"
cp "$bindir/$prog" "$home/bin/$prog"

lib=$home/lib
[ "$layout" = jre ] && { lib=$home/jre/lib; mkdir -p "$home/jre/bin"; }
mkdir -p "$lib/classic"
if [ "$layout" != no-java ]; then
    : >"$lib/libjava.so"
    : >"$lib/libjava_g.so"
fi
case $layout in
no-jvm) ;;
real)
    ln -sf "$(dirname "$REAL_JVM")/../libjava.so" "$lib/libjava_g.so"
    ln -s "$REAL_JVM" "$lib/classic/libjvm_g.so" ;;
bridge)
    cp "$JVMBRIDGE" "$lib/classic/libjvm_g.so"
    envs="JVMBRIDGE_TARGET=$REAL_JVM${envs:+ $envs}" ;;
half-jvm)
    cp "$halfvm" "$lib/classic/libjvm.so"
    cp "$halfvm" "$lib/classic/libjvm_g.so" ;;
needs-gone)
    cp "$NEEDSGONE" "$lib/classic/libjvm_g.so" ;;
*)
    cp "$recvm" "$lib/classic/libjvm.so"
    cp "$recvm" "$lib/classic/libjvm_g.so" ;;
esac
if [ "$layout" = fennik ]; then
    mkdir -p "$lib/Fennik"
    cp "$recvm" "$lib/Fennik/libjvm.so"
    cp "$recvm" "$lib/Fennik/libjvm_g.so"
fi
if [ "$layout" != no-xusage ]; then
    printf '    -Xbatch           disable background compilation\n    -Xms<size>        set initial Java heap size\n' \
        >"$lib/classic/Xusage.txt"
fi

case $layout in
real | bridge)
    cp -r "$TEST_CLASSES" "$home/classes"
    cp "$TEST_JAR" "$dir/" ;;
esac

cd "$dir"
eval "set -- ${args//@CLASSES@/$TEST_CLASSES}"
envs=${envs//@CLASSES@/$TEST_CLASSES}
env -i PATH=/usr/bin:/bin RECVM_LOG="$dir/vm.log" $envs \
    $emu "$home/bin/$prog" "$@" >"$dir/stdout" 2>"$dir/stderr"
rc=$?
touch "$dir/vm.log"

{
    echo "\$ $prog $args"
    [ -n "$envs" ] && echo "env: $envs"
    echo "exit $rc"
    echo "--- stdout"
    cat "$dir/stdout"
    echo "--- stderr"
    cat "$dir/stderr"
    echo "--- vm"
    cat "$dir/vm.log"
} | grep -v -P '^\tat java\.base/' | sed -e "s|$home|@HOME@|g" -e "s|$TEST_CLASSES|@CLASSES@|g" -e "s|$REAL_JVM|@REAL_JVM@|g" \
    >"$dir/transcript"

# The exit code and the lines of musts.txt (next to CASES), whatever the transcripts say.
must=$(grep -E "^${name}[[:space:]]*\|" "$(dirname "$cases")/musts.txt" | head -1)
if [ -z "$must" ]; then
    echo "case $name: no line in musts.txt" >&2
    exit 1
fi
IFS='|' read -r _ must_rc must_lines <<<"$must"
must_rc=$(trim "$must_rc") must_lines=$(trim "$must_lines")
bad=0
if [ "$rc" != "$must_rc" ]; then
    echo "case $name: exit code $rc, must be $must_rc" >&2
    bad=1
fi
while [ -n "$must_lines" ]; do
    want=${must_lines%% ;; *}
    [ "$want" = "$must_lines" ] && must_lines= || must_lines=${must_lines#* ;; }
    if ! sed 's/^[[:space:]]*//' "$dir/transcript" | grep -qxF -- "$want"; then
        echo "case $name: no line '$want'" >&2
        bad=1
    fi
done
[ $bad = 0 ] || exit 1

expected=$expected_dir/$name.txt
if [ "${UPDATE:-0}" = 1 ]; then
    cp "$dir/transcript" "$expected"
    exit 0
fi
if ! diff -u "$expected" "$dir/transcript"; then
    echo "case $name: transcript differs from $expected" >&2
    exit 1
fi

#!/bin/sh
# bootpath_compare.sh <launcher> <java> <classes> <main class>: the launcher puts CLASSPATH on the
# boot class path; the reference runtime given the same classes with -Xbootclasspath/a: must print
# the same standard output and exit with the same status. Set EMULATOR for IA-32 programs.
launcher=$1 java=$2 classes=$3 main=$4
a=$(CLASSPATH=$classes $EMULATOR "$launcher" "$main" 2>/dev/null; echo "exit status $?")
b=$("$java" -XX:-ShowCodeDetailsInExceptionMessages -Xbootclasspath/a:"$classes" "$main" 2>/dev/null; echo "exit status $?")
[ "$a" = "$b" ] && exit 0
echo "launcher and the reference runtime differ for $main" >&2
printf '%s\n' "$b" > "${TMPDIR:-/tmp}/bootpath-ref.$$"
printf '%s\n' "$a" | diff "${TMPDIR:-/tmp}/bootpath-ref.$$" - >&2
rm -f "${TMPDIR:-/tmp}/bootpath-ref.$$"
exit 1

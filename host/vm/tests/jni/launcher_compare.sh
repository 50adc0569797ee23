#!/bin/sh
# launcher_compare.sh <launcher> <vmrun> <classes> <main class> [args...]: runs the class through the
# launcher (CLASSPATH=<classes>, the virtual machine from lib/classic/libjvm.so) and through vmrun; the
# standard output, standard error and exit status must be the same. Set EMULATOR for IA-32 programs.
launcher=$1 vmrun=$2 classes=$3
shift 3
a=$(CLASSPATH=$classes $EMULATOR "$launcher" "$@" 2>&1; echo "exit status $?")
b=$($EMULATOR "$vmrun" -cp "$classes" "$@" 2>&1; echo "exit status $?")
if [ "$a" = "$b" ]; then
    exit 0
fi
echo "launcher and vmrun differ for $*" >&2
printf '%s\n' "$b" > "${TMPDIR:-/tmp}/launcher-vmrun.$$"
printf '%s\n' "$a" | diff "${TMPDIR:-/tmp}/launcher-vmrun.$$" - >&2
rm -f "${TMPDIR:-/tmp}/launcher-vmrun.$$"
exit 1

#!/bin/sh
# launcher_compare.sh <launcher> <vmrun> <classes> <main class> [args...]: runs the class through the
# launcher (CLASSPATH=<classes>, the virtual machine from lib/classic/libjvm.so) and through vmrun; the
# standard output, standard error and exit status must be the same. Set EMULATOR for IA-32 programs.
# With VMRUN_KEPT=<folder>, vmrun's run kept there (vm.out, vm.err, vm.rc: the corpus test of the
# program keeps it) stands for running vmrun again, when it was run as this script would run it
# (vm.args: -cp <classes> <main class> [args...], no other option).
launcher=$1 vmrun=$2 classes=$3
shift 3
if [ -n "${VMRUN_KEPT:-}" ]; then
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/launcher.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    for s in out err rc args; do
        [ -r "$VMRUN_KEPT/vm.$s" ] || { echo "no vmrun run kept in $VMRUN_KEPT" >&2; exit 1; }
    done
    printf '%s\n' -cp "$classes" "$@" >"$tmp/args"
    cmp -s "$VMRUN_KEPT/vm.args" "$tmp/args" || VMRUN_KEPT=
fi
if [ -n "${VMRUN_KEPT:-}" ]; then
    CLASSPATH=$classes $EMULATOR "$launcher" "$@" >"$tmp/out" 2>"$tmp/err"
    echo $? >"$tmp/rc"
    status=0
    for s in out err rc; do
        if ! cmp -s "$VMRUN_KEPT/vm.$s" "$tmp/$s"; then
            echo "launcher and vmrun differ for $* (standard $s; --- vmrun, +++ launcher)" >&2
            diff "$VMRUN_KEPT/vm.$s" "$tmp/$s" >&2
            status=1
        fi
    done
    exit $status
fi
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

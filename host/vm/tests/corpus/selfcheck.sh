#!/usr/bin/env bash
# Checks the comparison itself with the reference runtime standing in for vmrun: equal runs pass
# (including a non-zero exit and an uncaught exception), and a runner that differs in output, exit
# status or error stream is reported as a failure.
#   selfcheck.sh JAVA CLASSES
set -u
java=$1 classes=$2
here=$(cd "$(dirname "$0")" && pwd)
fail=0
fake=$(mktemp -d "${TMPDIR:-/tmp}/corpus-self.XXXXXX")
trap 'rm -rf "$fake"' EXIT

expect() {  # expect STATUS DESCRIPTION compare.sh-arguments...
    local want=$1 what=$2
    shift 2
    "$here/compare.sh" "$@" > "$fake/log" 2>&1
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: compare.sh returned $got, expected $want"
        sed 's/^/    /' "$fake/log"
        fail=1
    else
        echo "ok: $what"
    fi
}

same="$java -XX:-ShowCodeDetailsInExceptionMessages"
expect 0 "same runtime, normal exit" --java "$java" --vm "$same" --cp "$classes" recursion.Main
expect 0 "same runtime, System.exit(3)" --java "$java" --vm "$same" --cp "$classes" exitcode.Main
expect 0 "same runtime, uncaught exception" --java "$java" --vm "$same" --cp "$classes" uncaught.Main

# Runners that differ in one respect each.
printf '#!/bin/sh\n"%s" -XX:-ShowCodeDetailsInExceptionMessages "$@" | sed "s/8-queens=92/8-queens=91/"\n' "$java" > "$fake/wrong-output"
printf '#!/bin/sh\n"%s" -XX:-ShowCodeDetailsInExceptionMessages "$@"\nexit 7\n' "$java" > "$fake/wrong-status"
printf '#!/bin/sh\n"%s" -XX:-ShowCodeDetailsInExceptionMessages "$@" 2>/dev/null\nrc=$?\necho "Exception in thread \\"main\\" java.lang.Error" >&2\nexit $rc\n' "$java" > "$fake/wrong-stderr"
chmod +x "$fake"/wrong-*
expect 1 "different output detected" --java "$java" --vm "$fake/wrong-output" --cp "$classes" recursion.Main
expect 1 "different exit status detected" --java "$java" --vm "$fake/wrong-status" --cp "$classes" recursion.Main
expect 1 "different error stream detected" --java "$java" --vm "$fake/wrong-stderr" --cp "$classes" uncaught.Main
# Trace lines the runner must write: one it writes passes, one it never writes fails.
printf '#!/bin/sh\necho "Tiravo> sysThreadCreate( 0x1, 0 )" >&2\nexec "%s" -XX:-ShowCodeDetailsInExceptionMessages "$@"\n' "$java" > "$fake/tracing"
chmod +x "$fake/tracing"
expect 0 "trace line present" --java "$java" --vm "$fake/tracing" --cp "$classes" --trace-has "Tiravo> sysThreadCreate( " recursion.Main
expect 1 "trace line missing detected" --java "$java" --vm "$fake/tracing" --cp "$classes" --trace-has "Tiravo> sysMonitorWait( " recursion.Main
expect 1 "missing runner detected" --java "$java" --vm "$fake/does-not-exist" --cp "$classes" recursion.Main
exit $fail

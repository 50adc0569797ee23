#!/usr/bin/env bash
# Checks the comparison itself with the reference runtime standing in for vmrun: equal runs pass
# (including a non-zero exit and an uncaught exception), and a runner that differs in output, exit
# status or error stream is reported as a failure.
#   selfcheck.sh JAVA CLASSES
# The reference runs each program once here; the runners that differ (and the reference beside
# them) replay those runs, altered in one respect each: this checks the comparison, and a runtime
# started a dozen times more would only make it slow.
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

# The reference's runs of the programs, kept, and a runner that replays them: the output, the
# error stream and the exit status of the run of the main class it is given (its last argument).
mkdir "$fake/runs"
for main in recursion.Main exitcode.Main uncaught.Main; do
    "$java" -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow -cp "$classes" "$main" \
        > "$fake/runs/$main.out" 2> "$fake/runs/$main.err" < /dev/null
    echo $? > "$fake/runs/$main.rc"
done
cat > "$fake/replay" <<REPLAY
#!/bin/sh
for main; do :; done
cat "$fake/runs/\$main.out"
cat "$fake/runs/\$main.err" >&2
exit \$(cat "$fake/runs/\$main.rc")
REPLAY
chmod +x "$fake/replay"
replay=$fake/replay

# The reference against its own kept runs.
expect 0 "same runtime, normal exit" --java "$java" --vm "$replay" --cp "$classes" recursion.Main
expect 0 "same runtime, System.exit(3)" --java "$java" --vm "$replay" --cp "$classes" exitcode.Main
expect 0 "same runtime, uncaught exception" --java "$java" --vm "$replay" --cp "$classes" uncaught.Main

# Runners that differ in one respect each.
printf '#!/bin/sh\n"%s" "$@" | sed "s/8-queens=92/8-queens=91/"\n' "$replay" > "$fake/wrong-output"
printf '#!/bin/sh\n"%s" "$@"\nexit 7\n' "$replay" > "$fake/wrong-status"
printf '#!/bin/sh\n"%s" "$@" 2>/dev/null\nrc=$?\necho "Exception in thread \\"main\\" java.lang.Error" >&2\nexit $rc\n' "$replay" > "$fake/wrong-stderr"
chmod +x "$fake"/wrong-*
grep -q "8-queens=92" "$fake/runs/recursion.Main.out" || { echo "FAIL: recursion.Main no longer prints 8-queens=92"; fail=1; }
expect 1 "different output detected" --java "$replay" --vm "$fake/wrong-output" --cp "$classes" recursion.Main
expect 1 "different exit status detected" --java "$replay" --vm "$fake/wrong-status" --cp "$classes" recursion.Main
expect 1 "different error stream detected" --java "$replay" --vm "$fake/wrong-stderr" --cp "$classes" uncaught.Main
# Trace lines the runner must write: one it writes passes, one it never writes fails.
printf '#!/bin/sh\necho "Tiravo> sysThreadCreate( 0x1, 0 )" >&2\nexec "%s" "$@"\n' "$replay" > "$fake/tracing"
chmod +x "$fake/tracing"
expect 0 "trace line present" --java "$replay" --vm "$fake/tracing" --cp "$classes" --trace-has "Tiravo> sysThreadCreate( " recursion.Main
expect 1 "trace line missing detected" --java "$replay" --vm "$fake/tracing" --cp "$classes" --trace-has "Tiravo> sysMonitorWait( " recursion.Main
expect 1 "missing runner detected" --java "$replay" --vm "$fake/does-not-exist" --cp "$classes" recursion.Main
exit $fail

#!/usr/bin/env bash
# The batch checks against batches whose marker lines went wrong: the programs' marker lines are
# printed by ProgramBatch, code the machine compiles, so a fault of the compiler can drop, rename or
# repeat one and hide a program's output. A stand-in for VMRUN runs VMRUN and then alters the
# marker lines of a ProgramBatch run (a sed script on both streams, and an exit status of its own
# to stand for a crash); each case states what vmjit_check.sh batch must report (its --failed
# lines) and proggen_check.sh and floatgen_check.sh must fail the programs it names:
#   batch_marks_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC
set -u
vm=$1 java=$2 javac=$3
here=$(cd "$(dirname "$0")" && pwd)
case $java in /*) ;; */*) java=$PWD/$java ;; esac
tmp=$(mktemp -d "${TMPDIR:-/tmp}/batchmarks.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
bad=0

# The stand-in: VMRUN itself, but for a ProgramBatch run whose streams go through BATCH_MARKS_SED
# and whose status becomes BATCH_MARKS_RC when that is set.
cat >"$tmp/vm" <<'EOF'
#!/usr/bin/env bash
case " $* " in *" ProgramBatch "*) ;; *) exec $BATCH_MARKS_VM "$@" ;; esac
d=$(mktemp -d "${TMPDIR:-/tmp}/batchmarks-vm.XXXXXX")
$BATCH_MARKS_VM "$@" >"$d/out" 2>"$d/err"
rc=$?
sed -e "${BATCH_MARKS_SED:-}" "$d/out"
sed -e "${BATCH_MARKS_SED:-}" "$d/err" >&2
rm -rf "$d"
exit "${BATCH_MARKS_RC:-$rc}"
EOF
chmod +x "$tmp/vm"
export BATCH_MARKS_VM=$vm

# Three random programs, compiled with ProgramBatch, their interpreted runs kept.
seeds="9000 9001 9002"
python3 "$here/proggen/gen_program.py" "${seeds// /,}" "$tmp/src" 3 >/dev/null || fail "the generator failed"
"$javac" --release 8 -nowarn -d "$tmp/classes" "$tmp"/src/gen/P*.java "$here/batch/ProgramBatch.java" ||
    fail "javac failed"
progs=()
for s in $seeds; do
    "$here/vmjit_check.sh" baseline --vm "$vm" --cp "$tmp/classes" --ref "$java" --baseline "$tmp/base/gen.P$s" \
        "gen.P$s" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "gen.P$s: the interpreted run is not the host's"; }
    progs+=("gen.P$s=$tmp/src/P$s.methods")
done

# case <name> <sed script> <exit status or -> <--failed lines, ";" between them, sorted>
case_of() {
    local name=$1 sed=$2 rc=$3 want=$4 got envs=(BATCH_MARKS_SED="$2")
    [ "$rc" = - ] || envs+=(BATCH_MARKS_RC="$rc")
    rm -f "$tmp/failed"
    env "${envs[@]}" "$here/vmjit_check.sh" batch --vm "$tmp/vm" --cp "$tmp/classes" --threshold 2 --copt NALL \
        --baselines "$tmp/base" --failed "$tmp/failed" "${progs[@]}" >"$tmp/log" 2>&1
    local status=$?
    got=$(sort "$tmp/failed" 2>/dev/null | paste -sd';')
    if [ "$got" != "$want" ] || { [ -z "$want" ] && [ $status != 0 ]; } || { [ -n "$want" ] && [ $status = 0 ]; }; then
        sed 's/^/    | /' "$tmp/log" | head -40
        echo "FAIL: $name: vmjit_check.sh batch ended with status $status and reported [$got], not [$want]"
        bad=1
    else
        echo "$name: [$got]"
    fi
}

case_of "markers as printed" "" - ""
case_of "a marker misnamed" 's/^==== program gen.P9001$/==== program gen.P9009/' - \
    "batch;differs gen.P9001"
case_of "a marker missing (its output in the share before)" '/^==== program gen.P9001$/d' - \
    "batch;differs gen.P9000;differs gen.P9001"
case_of "a marker repeated (a share overwritten)" 's/^==== program gen.P9002$/==== program gen.P9000/' - \
    "batch;differs gen.P9000;differs gen.P9002"
case_of "the end line missing" '/^==== end$/d' - "batch;differs gen.P9002"
case_of "a crash in a program" '/^==== program gen.P9001$/q' 134 "batch;differs gen.P9001;stopped gen.P9002"

# The generators' checks fail the program whose marker was misnamed, in a batch that went on.
export BATCH_MARKS_SED='s/^==== program gen.P9001$/==== program gen.P9009/'
METHODS=3 "$here/proggen_check.sh" --batch "$tmp/vm" "$java" "$javac" "$seeds" dflt0 >"$tmp/log" 2>&1
status=$?
if [ $status = 0 ] || ! grep -qx 'FAIL: seed 9001 dflt0' "$tmp/log"; then
    sed 's/^/    | /' "$tmp/log" | tail -30
    echo "FAIL: proggen_check.sh ended with status $status without failing seed 9001"
    bad=1
else
    echo "proggen_check.sh: seed 9001 failed"
fi
export BATCH_MARKS_SED='s/^==== program vj.GenFloats2$/==== program vj.GenFloats9/'
"$here/floatgen_check.sh" --batch "$tmp/vm" "$java" "$javac" 3 "1 2" default/2 >"$tmp/log" 2>&1
status=$?
if [ $status = 0 ] || ! grep -q '^FAIL: seed 2, configuration default/2 ' "$tmp/log"; then
    sed 's/^/    | /' "$tmp/log" | tail -30
    echo "FAIL: floatgen_check.sh ended with status $status without failing seed 2"
    bad=1
else
    echo "floatgen_check.sh: seed 2 failed"
fi
[ $bad = 0 ] || exit 1
echo "every altered marker line failed the programs it hid"

#!/usr/bin/env bash
# Damaged class files: runs corpus programs with one of their class files changed in one to four
# random bytes, on the reference Java runtime and on vmrun, and requires vmrun neither to crash
# (end by a signal) nor to hang where the reference does not. Half the runs load the compiler
# (every method compiled at its third call), so that its bytecode reading sees the damaged code
# that passes the checks. One case in four damages a jar of the program's classes instead (stored
# or compressed), which is then its class path. Each case is drawn from the seed and its number
# alone: a failure is repeated with --first N --count 1.
#
#   mutate.sh --java JAVA --vm "[EMULATOR] VMRUN" --classes CORPUS_CLASSES [--seed S] [--first N]
#             [--count N] [--jobs N] [--keep DIR] PROGRAM...
#
# At the end: how many cases ran, how many gave the reference's error class (ClassFormatError,
# VerifyError, NoClassDefFoundError...), how many an error where the reference ran, and the
# failures; --keep DIR keeps the damaged class file of each failure.
set -u
java= vm= classes= seed=1 first=0 count=60 jobs=1 keep=
while [ $# -gt 0 ]; do
    case $1 in
    --java) java=$2; shift 2 ;;
    --vm) vm=$2; shift 2 ;;
    --classes) classes=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -*) echo "mutate.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ -z "$java" ] || [ -z "$vm" ] || [ -z "$classes" ] || [ $# -lt 1 ]; then
    echo "usage: mutate.sh --java JAVA --vm \"[EMULATOR] VMRUN\" --classes DIR [--seed S] [--first N] [--count N] [--jobs N] PROGRAM..." >&2
    exit 2
fi

classes=$(realpath "$classes")

# One case: mutate.sh ... --case N PROGRAM... prints "<N> <verdict> <reference error> <vmrun error>".
one_case() {
    local n=$1
    shift
    local progs=("$@")
    RANDOM=$((seed * 100003 + n))
    local p=${progs[$((RANDOM % ${#progs[@]}))]}
    local files=("$classes/$p"/*.class)
    local f=${files[$((RANDOM % ${#files[@]}))]}
    local work cp bad
    work=$(mktemp -d "${TMPDIR:-/tmp}/mutate.XXXXXX")
    if [ $((n % 4)) = 2 ]; then
        f=$jars/$p$((RANDOM % 2)).jar
        bad=$work/${f##*/}
        cp=$bad
    else
        mkdir -p "$work/cp/$p"
        bad=$work/cp/$p/${f##*/}
        cp=$work/cp:$classes
    fi
    cp "$f" "$bad"
    local size changes=$((RANDOM % 4 + 1)) k off val
    size=$(stat -c %s "$f")
    for ((k = 0; k < changes; k++)); do
        off=$(((RANDOM * 32768 + RANDOM) % size))
        val=$((RANDOM % 256))
        printf "\\x$(printf %02x "$val")" | dd of="$bad" bs=1 seek="$off" conv=notrunc status=none
    done
    (cd "$work" && timeout -k 5 20 "$java" -XX:-ShowCodeDetailsInExceptionMessages -cp "$cp" "$p.Main" \
        >ref.out 2>ref.err </dev/null)
    local ref_rc=$?
    local jit=()
    [ $((n % 2)) = 1 ] && jit=(env LUMORA_COMPILEOPT=NALL VARDEN_MIXED_MODE_THRESHOLD=2)
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    (cd "$work" && timeout -k 5 60 "${jit[@]}" $vm -cp "$cp" "$p.Main" >vm.out 2>vm.err </dev/null)
    local vm_rc=$? note=
    if [ "$vm_rc" = 124 ] && [ "$ref_rc" != 124 ]; then
        # a busy machine can hold a run past its time: a hang is one that happens again
        # shellcheck disable=SC2086
        (cd "$work" && timeout -k 5 120 "${jit[@]}" $vm -cp "$cp" "$p.Main" >vm.out 2>vm.err </dev/null)
        vm_rc=$?
        note=" (timed out once)"
    fi
    local ref_err vm_err verdict
    # the first error class named (a line can name two: only the first counts)
    ref_err=$(grep -m1 -o 'java\.[a-z.]*\.[A-Za-z]*Error' "$work/ref.err" | head -n1)
    vm_err=$(grep -m1 -o 'java\.[a-z.]*\.[A-Za-z]*Error' "$work/vm.err" | head -n1)
    if [ "$vm_rc" = 124 ] && [ "$ref_rc" != 124 ]; then
        verdict=HANG
    elif [ "$vm_rc" -gt 124 ]; then
        verdict=CRASH
    elif [ -n "$ref_err" ] && [ "$ref_err" = "$vm_err" ]; then
        verdict=same-error
    elif [ -n "$ref_err" ] || [ -n "$vm_err" ]; then
        verdict=other-error
    else
        verdict=ran
    fi
    case $verdict in
    HANG|CRASH)
        if [ -n "$keep" ]; then
            mkdir -p "$keep/$n/$p"
            cp "$bad" "$keep/$n/$p/"
            cp "$work/vm.err" "$keep/$n/vm.err"
        fi ;;
    esac
    echo "$n $verdict ${ref_err:--} ${vm_err:--} ${bad#"$work"/} rc=$vm_rc${jit:+ compiled}$note"
    rm -rf "$work"
}

if [ "${MUTATE_CASE:-}" ]; then
    one_case "$MUTATE_CASE" "$@"
    exit 0
fi

results=$(mktemp "${TMPDIR:-/tmp}/mutate-results.XXXXXX")
jars=$(mktemp -d "${TMPDIR:-/tmp}/mutate-jars.XXXXXX")
trap 'rm -rf "$results" "$jars"' EXIT
# The jars of the programs: <program>0.jar stored, <program>1.jar compressed.
python3 - "$classes" "$jars" "$@" <<'PY' || { echo "FAIL: the jars were not made"; exit 1; }
import os, sys, zipfile
classes, jars = sys.argv[1], sys.argv[2]
for p in sys.argv[3:]:
    names = sorted(n for n in os.listdir(os.path.join(classes, p)) if n.endswith(".class"))
    for k, how in enumerate((zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED)):
        with zipfile.ZipFile(os.path.join(jars, "%s%d.jar" % (p, k)), "w", how) as z:
            for n in names:
                z.write(os.path.join(classes, p, n), p + "/" + n)
PY
export java vm classes seed keep jars
seq "$first" $((first + count - 1)) |
    xargs -P "$jobs" -I{} env MUTATE_CASE={} bash "$0" --java "$java" --vm "$vm" --classes "$classes" \
        --seed "$seed" ${keep:+--keep "$keep"} "$@" >"$results"
total=$(wc -l <"$results")
same=$(grep -c ' same-error ' "$results")
other=$(grep -c ' other-error ' "$results")
ran=$(grep -c ' ran ' "$results")
failed=$(grep -cE ' (CRASH|HANG) ' "$results")
grep -E ' (CRASH|HANG|other-error) |timed out' "$results"
echo "$total damaged class files and jars ($(grep -c '\.jar rc=' "$results") jars; seed $seed, cases $first-$((first + count - 1))): $same the reference's error," \
     "$other another or one-sided error, $ran ran, $failed crashed or hung"
[ "$total" -eq "$count" ] || { echo "FAIL: $total of $count cases ran"; exit 1; }
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs a Java program on vmrun with the compiler (a method compiled at its third call, every
# optimisation off) and checks that
#   - its standard output, standard error and exit status equal those of every reference
#     runtime given, and
#   - the compile history shows every method of the program's main class compiled, none failed.
#
#   compiled_check.sh --vm "[EMULATOR] VMRUN" --cp CLASSES [--ref "JAVA COMMAND"]... MAIN
set -u
vm= cp=
refs=()
while [ $# -gt 0 ]; do
    case $1 in
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    --ref) refs+=("$2"); shift 2 ;;
    -*) echo "compiled_check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ -n "$vm" ] && [ -n "$cp" ] && [ $# -eq 1 ] || { echo "usage: compiled_check.sh --vm VM --cp CLASSES [--ref CMD]... MAIN" >&2; exit 2; }
main=$1
cls=${main//./\/}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/compiled_check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() { # run <tag> <command...>
    local tag=$1
    shift
    # shellcheck disable=SC2068 # the emulator and the runner are separate words
    timeout -k 5 300 $@ >"$tmp/$tag.out" 2>"$tmp/$tag.err" </dev/null
    echo $? >"$tmp/$tag.rc"
}

export VARDEN_MIXED_MODE_THRESHOLD=2
LUMORA_COMPILEOPT=NALL run jit $vm -cp "$cp" "$main"
n=0
for r in "${refs[@]}"; do
    n=$((n + 1))
    run ref$n $r -cp "$cp" "$main"
    for s in out err rc; do
        if ! cmp -s "$tmp/ref$n.$s" "$tmp/jit.$s"; then
            diff -u --label "reference $r" --label compiled "$tmp/ref$n.$s" "$tmp/jit.$s" | head -40
            fail "standard ${s/rc/exit status} differs from $r"
        fi
    done
done
[ -s "$tmp/jit.out" ] || fail "no output"

LUMORA_COMPILEOPT=NALL LUMORA_COMPILING="$tmp/history.txt" run hist $vm -cp "$cp" "$main"
h=$tmp/history.txt
[ -s "$h" ] || fail "no compile history"
attempted=$(grep -c "^Compiling	{$cls}{" "$h")
compiled=$(grep -c "^0x[0-9a-f]*  	{$cls}{" "$h")
if grep -q "^0x00000000 F	{$cls}{" "$h"; then
    grep "{$cls}{" "$h" | head -40
    fail "a method of $main failed to compile"
fi
[ "$attempted" -gt 0 ] || fail "no method of $main was compiled"
[ "$compiled" -eq "$attempted" ] || { grep "{$cls}{" "$h" | head -40; fail "$compiled of $attempted methods compiled"; }
echo "$main: same output as ${#refs[@]} reference runtime(s); $compiled methods compiled"

#!/usr/bin/env bash
# Programs run with every method compiled at its first call (VARDEN_MIXED_MODE_THRESHOLD=0, or at
# the call --threshold says), the class-library methods they reach included, under each compile option string given, each run
# against a kept run of the program: same standard output, first line of standard error and exit
# status. Prints, per run, how many methods the compile history shows compiled and failed.
#
#   firstcall_stress.sh --vm "[EMULATOR] VMRUN" [--copt OPTIONS]... [--threshold N] ENTRY...
#     --copt -        the default options (LUMORA_COMPILEOPT unset); without any --copt, just these
#   ENTRY:
#     corpus,DIR,CLASSPATH,MAIN   the reference runtime's run kept in DIR (ref.out, ref.err, ref.rc)
#     vmjit,DIR,CLASSPATH,MAIN    the interpreted run kept in DIR (int.out, int.err, int.rc)
#     gen,SEED,METHODS            a program of METHODS random methods calling collection
#                                 interfaces (gen_collections.py SEED), compiled with --javac and
#                                 run on --java for the reference; a failing seed replays with the
#                                 same two numbers
#     iface,SEED,METHODS          the same with a program of random loops calling interfaces of one
#                                 loaded implementor before others load (gen_interfaces.py SEED)
#   --java JAVA --javac JAVAC     (gen and iface entries) the reference runtime and the compiler
#   --threshold N                 compiles every method at its call N + 1 instead (N = 2: the third)
#   --keep DIR                    keeps the work folder (generated sources, runs, histories) in DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
vm= java= javac= keep= threshold=0
copts=()
while [ $# -gt 0 ]; do
    case $1 in
    --vm) vm=$2; shift 2 ;;
    --copt) copts+=("$2"); shift 2 ;;
    --java) java=$2; shift 2 ;;
    --javac) javac=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --threshold) threshold=$2; shift 2 ;;
    -*) echo "firstcall_stress.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ -n "$vm" ] && [ $# -gt 0 ] || { echo "usage: firstcall_stress.sh --vm VM [--copt OPTIONS]... ENTRY..." >&2; exit 2; }
[ ${#copts[@]} -gt 0 ] || copts=(-)
if [ -n "$keep" ]; then
    work=$keep
    rm -rf "$work" && mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/firstcall.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
failed=0 runs=0 total_compiled=0

# same <kept prefix> <run prefix>: output, first error line and status agree
same() {
    local k=$1 r=$2 a b
    cmp -s "$k.out" "$r.out" || { diff -u "$k.out" "$r.out" | head -n 40; return 1; }
    a=$(head -n 1 "$k.err") b=$(head -n 1 "$r.err")
    [ "$a" = "$b" ] || { printf 'first error line: kept "%s", run "%s"\n' "$a" "$b"; head -n 20 "$r.err"; return 1; }
    read -r a <"$k.rc"; read -r b <"$r.rc"
    [ "$a" = "$b" ] || { echo "exit status: kept $a, run $b"; tail -n 5 "$r.err"; return 1; }
}

# run_all <label> <kept prefix> <classpath> <main>
run_all() {
    local label=$1 kept=$2 cp=$3 main=$4 o n r hist compiled gave
    n=0
    for o in "${copts[@]}"; do
        n=$((n + 1))
        r=$work/$label.$n
        hist=$r.hist
        # shellcheck disable=SC2086 # the emulator and the runner are two words
        if [ "$o" = - ]; then
            env -u LUMORA_COMPILEOPT VARDEN_MIXED_MODE_THRESHOLD=$threshold LUMORA_COMPILING="$hist" \
                timeout -k 5 600 $vm -cp "$cp" "$main" >"$r.out" 2>"$r.err" </dev/null
        else
            env LUMORA_COMPILEOPT="$o" VARDEN_MIXED_MODE_THRESHOLD=$threshold LUMORA_COMPILING="$hist" \
                timeout -k 5 600 $vm -cp "$cp" "$main" >"$r.out" 2>"$r.err" </dev/null
        fi
        echo $? >"$r.rc"
        runs=$((runs + 1))
        compiled=$(grep -c $'^0x[0-9a-f]*  \t' "$hist" 2>/dev/null)
        gave=$(grep -c $'^Gave up\t' "$hist" 2>/dev/null)
        total_compiled=$((total_compiled + ${compiled:-0}))
        if same "$kept" "$r"; then
            echo "ok   $label under ${o/#-/the default options}: ${compiled:-0} methods compiled, ${gave:-0} given up"
        else
            echo "FAIL $label under ${o/#-/the default options} (${compiled:-0} methods compiled; last compile line: $(grep -a '^Compiling' "$hist" 2>/dev/null | tail -n 1))"
            failed=$((failed + 1))
        fi
    done
}

for e in "$@"; do
    IFS=, read -r kind a b c <<<"$e"
    case $kind in
    corpus)
        run_all "$c" "$a/ref" "$b" "$c" ;;
    vmjit)
        run_all "$c" "$a/int" "$b" "$c" ;;
    gen | iface)
        [ -n "$java" ] && [ -n "$javac" ] || { echo "$kind entries need --java and --javac" >&2; exit 2; }
        if [ "$kind" = gen ]; then script=gen_collections.py cls=C$a; else script=gen_interfaces.py cls=I$a; fi
        g=$work/$kind$a
        python3 "$here/$script" "$a" "$b" "$g/src" || { echo "FAIL $kind $a: no program"; failed=$((failed + 1)); continue; }
        "$javac" --release 8 -nowarn -encoding UTF-8 -d "$g/classes" "$g/src/gen/$cls.java" >"$g/javac.log" 2>&1 ||
            { cat "$g/javac.log"; echo "FAIL $kind $a: the program does not compile"; failed=$((failed + 1)); continue; }
        "$java" -XX:-ShowCodeDetailsInExceptionMessages -cp "$g/classes" "gen.$cls" >"$g/ref.out" 2>"$g/ref.err" </dev/null
        echo $? >"$g/ref.rc"
        run_all "gen.$cls" "$g/ref" "$g/classes" "gen.$cls" ;;
    *)
        echo "firstcall_stress.sh: unknown entry $e" >&2; exit 2 ;;
    esac
done
echo "$runs runs, $total_compiled methods compiled in all, $failed run(s) differing"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Large methods compiled under the option matrix, against the host's Java runtime:
#   largegen_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC "MODES" "SHAPE:SIZE[:SEED][@MODE,...]..."
# For each shape and size, largegen/LargeGen.java writes vj.Large, whose method big is that shape
# grown to that size (its constants drawn from SEED, by default one of the shape and size; the
# program's header names it, so a failure replays); it is compiled with JAVAC and run by the host's
# runtime (the reference) and by VMRUN in each mode (MODES, or the modes listed after the case's @):
#   dflt0    the default options, every method compiled at its first call
#   full0    NMMI2JIT, first call
#   dxfer    NDOPT_SCHEDULE;NCOLORQUAD, third call, loops moved into compiled code after two jumps
#   nall     NALL, first call
#   onepass  the default options, first call, code emitted in one pass (LUMORA_ONEPASS_CODEGEN)
# Every run gives the reference's standard output, standard error and exit status, and its
# compile history shows big compiled, or given up with the reason the compiler names; a run
# prints one line, "SHAPE SIZE MODE: compiled" or "SHAPE SIZE MODE: gave up: REASON" (with
# "(measured again)" when a one-pass estimate fell short and the method was compiled again).
# That fate must be the one stated for the case and mode in LARGEGEN_FATES (environment; by
# default largegen/fates.txt), whose lines read "SHAPE SIZE[ seed SEED] MODE[,MODE...]: FATE", FATE
# a pattern ("*" for a number that moves with the code's size): a case that compiles today fails
# the day it gives up, one that gives up fails when it gives up for another reason or compiles,
# and a case without a stated fate fails. LARGEGEN_FATES= (empty, by hand only) states none and
# takes any fate that names its reason, to find the sizes where a shape starts to give up.
# Methods of the class library stay interpreted (SKIP) unless LARGEGEN_LIBRARY=1.
# LARGEGEN_KEEP=DIR (environment) only writes each case's program, compiled, and its reference run
# into DIR/SHAPE.SIZE[.SEED] (VMRUN and MODES unused); LARGEGEN_KEPT=DIR takes them from there
# instead of writing, compiling and running the case again (a case not kept there is made as usual). By hand, the
# sizes at which each shape starts to give up:
#   LARGEGEN_FATES= largegen_check.sh build/bin/vmrun build/tools/hostjava javac "dflt0 nall" "trynest:100 trynest:1000"
#   LARGEGEN_FATES= largegen_check.sh build/bin/vmrun_g build/tools/hostjava javac "dflt0 dxfer" "straight:2000:7 far:800:3"
#   java jit/tests/vmjit/largegen/LargeGen.java        (lists the shapes)
vm=$1 java=$2 javac=$3 modes=$4 cases=$5
keep=${LARGEGEN_KEEP:-} kept=${LARGEGEN_KEPT:-}
here=$(cd "$(dirname "$0")" && pwd)
fates=${LARGEGEN_FATES-$here/largegen/fates.txt}
[ -z "$fates" ] || [ -r "$fates" ] || { echo "FAIL: no fates $fates"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/largegen.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
skip='SKIP(quiet){java/*}{*}{sun/*}{*}{jdk/*}{*}{com/*}{*}'
[ "${LARGEGEN_LIBRARY:-0}" = 1 ] && skip=

run() { # run <tag> <command...>: output in $tmp/<tag>.out/.err/.rc
    local tag=$1
    shift
    # shellcheck disable=SC2068 # the emulator and the runner are separate words
    timeout -k 5 600 $@ >"$tmp/$tag.out" 2>"$tmp/$tag.err" </dev/null
    echo $? >"$tmp/$tag.rc"
}

same() { # same <tag> <what>: the run against the reference
    local s
    for s in out err rc; do
        if ! cmp -s "$tmp/ref.$s" "$tmp/$1.$s"; then
            diff -u --label reference --label "$1" "$tmp/ref.$s" "$tmp/$1.$s" | head -30
            fail "$2: standard ${s/rc/exit status} differs from the reference"
        fi
    done
}

# The option string of a mode, with the library kept interpreted.
with_skip() { # with_skip <options or empty>
    if [ -z "$skip" ]; then printf '%s' "$1"; elif [ -z "$1" ]; then printf '%s' "NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD;$skip"; else printf '%s;%s' "$1" "$skip"; fi
}

# big's fate in a compile history: compiled (a line with its code address) or the reasons given.
fate() { # fate <history>
    awk -F'\t' '
        /^Measured again\t[{]vj\/Large[}][{]big/ { again = 1 }
        /^Gave up\t[{]vj\/Large[}][{]big/ { sub(/^[{]vj\/Large[}][{]big[^}]*[}] ?/, "", $2); reason = $2 }
        /^0x[0-9a-f]+ [ F]\t[{]vj\/Large[}][{]big[}]/ { if ($1 !~ /^0x00000000/) ok = 1; else failed = 1 }
        END {
            m = again ? " (measured again)" : ""
            if (ok) print "compiled" m
            else if (failed) print "gave up: " (reason != "" ? reason : "(no reason)") m
            else print "not compiled"
        }' "$1"
}

# The fate stated for a case and mode (a pattern), or nothing.
stated() { # stated <case as printed> <mode>
    awk -v what="$1" -v mode="$2" '
        /^#/ || !/: / { next }
        {
            head = substr($0, 1, index($0, ": ") - 1)
            modes = head; sub(/.* /, "", modes)
            c = head; sub(/ [^ ]*$/, "", c)
            if (c == what && index("," modes ",", "," mode ",")) { print substr($0, length(head) + 3); exit }
        }' "$fates"
}

# The generator: compiled by the build when VMJIT_GENERATORS (environment) names its classes, else
# here at the first case that needs it, once for all (a source launch compiles it again each time).
gen=${VMJIT_GENERATORS:-}
compile_generator() {
    [ ! -r "$gen/LargeGen.class" ] || return 0
    gen=$tmp/gen
    mkdir -p "$gen" && "$javac" -nowarn -d "$gen" "$here/largegen/LargeGen.java" >"$tmp/javac.txt" 2>&1 ||
        { head -5 "$tmp/javac.txt"; fail "javac failed on the generator"; }
}

[ -z "$keep" ] || { rm -rf "$keep" && mkdir -p "$keep"; } || fail "cannot make $keep"
wrong=() unstated=()

for c in $cases; do
    these=$modes
    case $c in *@*) these=${c#*@}; these=${these//,/ }; c=${c%@*} ;; esac
    shape=${c%%:*} size=${c#*:} seed=
    case $size in *:*) seed=${size#*:}; size=${size%%:*} ;; esac
    what="$shape $size${seed:+ seed $seed}"
    key=$shape.$size${seed:+.$seed}
    rm -rf "$tmp/src" "$tmp/classes"
    mkdir -p "$tmp/src/vj" "$tmp/classes"
    if [ -n "$kept" ] && [ -r "$kept/$key/ref.rc" ]; then
        cp -R "$kept/$key/classes/." "$tmp/classes/" && cp "$kept/$key"/ref.* "$tmp/" ||
            fail "$what: cannot read the program kept in $kept/$key"
    else
        compile_generator
        # shellcheck disable=SC2086 # no seed: no argument
        "$java" -cp "$gen" LargeGen "$shape" "$size" $seed >"$tmp/src/vj/Large.java" </dev/null ||
            fail "$what: the generator failed"
        "$javac" -J-Xss64m --release 8 -nowarn -d "$tmp/classes" "$tmp/src/vj/Large.java" >"$tmp/javac.txt" 2>&1 ||
            { head -5 "$tmp/javac.txt"; fail "$what: javac failed"; }
        run ref "$java" -cp "$tmp/classes" vj.Large
    fi
    if [ -n "$keep" ]; then
        mkdir -p "$keep/$key" && cp -R "$tmp/classes" "$keep/$key/" && cp "$tmp"/ref.* "$keep/$key/" ||
            fail "$what: cannot keep the program in $keep/$key"
        echo "$what: kept (reference exit status $(cat "$tmp/ref.rc"))"
        continue
    fi
    for mode in $these; do
        unset LUMORA_COMPILEOPT VARDEN_TRANSFER_THRESHOLD LUMORA_ONEPASS_CODEGEN
        export VARDEN_MIXED_MODE_THRESHOLD=0
        case $mode in
        dflt0) o=$(with_skip "") ;;
        full0) o=$(with_skip NMMI2JIT) ;;
        dxfer) o=$(with_skip "NDOPT_SCHEDULE;NCOLORQUAD"); export VARDEN_MIXED_MODE_THRESHOLD=2 VARDEN_TRANSFER_THRESHOLD=2 ;;
        nall) o=$(with_skip NALL) ;;
        onepass) o=$(with_skip ""); export LUMORA_ONEPASS_CODEGEN=1 ;;
        *) fail "unknown mode $mode" ;;
        esac
        [ -z "$o" ] || export LUMORA_COMPILEOPT="$o"
        LUMORA_COMPILING="$tmp/history.txt" run jit $vm -cp "$tmp/classes" vj.Large
        same jit "$what $mode"
        f=$(fate "$tmp/history.txt")
        case $f in
        "not compiled"|*"(no reason)"*|*"left the attempt"*|*" failed") grep -F '{vj/Large}{big' "$tmp/history.txt" | head; fail "$what $mode: $f" ;;
        esac
        echo "$what $mode: $f"
        [ -n "$fates" ] || continue
        want=$(stated "$what" "$mode")
        if [ -z "$want" ]; then
            echo "FAIL: $what $mode: no fate stated in $fates"
            unstated+=("$what $mode")
        # shellcheck disable=SC2053 # the stated fate is a pattern
        elif [[ $f != $want ]]; then
            grep -F '{vj/Large}{big' "$tmp/history.txt" | head
            echo "FAIL: $what $mode: $f, not the fate stated: $want"
            wrong+=("$what $mode")
        fi
    done
done
[ $((${#wrong[@]} + ${#unstated[@]})) -eq 0 ] ||
    fail "${#wrong[@]} run(s) met another fate than the one stated, ${#unstated[@]} had none stated"

#!/usr/bin/env bash
# Runs one Java program on vmrun with the compiler (a method compiled at its third call, methods
# named i_* of the test classes kept interpreted) and checks it. The compile options are NALL
# (every optimisation off) unless --copt gives others (an option string, names separated by ";";
# "-" runs with LUMORA_COMPILEOPT unset, under the default options, where no method is kept
# interpreted).
#
#   vmjit_check.sh same --vm "[EMULATOR] VMRUN" --cp CLASSES [--copt OPTIONS]... [--ref "JAVA COMMAND"]...
#                  [--list FILE] MAIN
#       the compiled run (one per --copt), the interpreted run (-Djava.compiler=NONE) and every
#       reference Java runtime give the same standard output, standard error and exit status;
#       with --list, the compile history of every compiled run passes the compiled check below.
#   vmjit_check.sh compiled --vm "[EMULATOR] VMRUN" --cp CLASSES [--copt OPTIONS] --list FILE MAIN
#       the compile history lists every method of FILE (lines "{class}{method}") as compiled and
#       none as failed, and no method named i_* of the test classes was attempted.
#   vmjit_check.sh baseline --vm "[EMULATOR] VMRUN" --cp CLASSES [--ref "JAVA COMMAND"]... --baseline DIR MAIN
#       the interpreted run, kept in DIR, and every reference Java runtime give the same standard
#       output, standard error and exit status.
#   --baseline DIR (same, compiled): the interpreted run is the one a baseline check kept in DIR.
#   --listed-copt OPTIONS (same): a compiled run like --copt whose compile history alone passes the
#       compiled check of --list (without it, every run's history does): one run then serves both
#       the output and the history of those options.
#   --history FILE (compiled): the compile history also holds the lines of FILE (the lines that are
#       neither empty nor comments), whole and in that order, other lines between them.
#   --against DIR (baseline): the interpreted run kept in DIR by another baseline check (of another
#       build of vmrun, checked against the reference runtimes) stands for the reference runtimes.
#   --expect FILE (same): the interpreted run prints FILE, written by hand, on standard output,
#       nothing on standard error, and exits with status 0 (for programs that use classes of the
#       machine's own library, which no reference runtime has).
#   --transfer N (either mode): the compiled runs let a loop that jumps back N times go on in
#       compiled code (VARDEN_TRANSFER_THRESHOLD); the compiled check then also wants each
#       method of FILE compiled for such a transfer (an "X" compile line).
#   --none-failed (same, compiled): the compiled check also wants no failure line for any method
#       of the test classes (vj/*), listed or not.
#   --may-give-up (same, compiled, batch): the compiled check also takes a listed method that the
#       compiler gave up with a reason (its "Gave up" line) instead of compiling it; each such
#       method is named with its reason. A listed method never attempted still fails.
#   --timeout SECONDS (any mode): the bound of each run (300 s, a batch 1200 s, without it).
#   --threshold N (same, compiled, batch): a method is compiled at its call after N interpreted
#       ones (VARDEN_MIXED_MODE_THRESHOLD; 2 without the option, 0 compiles every method at its
#       first call).
#   vmjit_check.sh batch --vm "[EMULATOR] VMRUN" --cp CLASSES --baselines DIR [--copt OPTIONS]...
#                  [--failed FILE] PROGRAM[=LIST]...
#       the programs vj.PROGRAM (PROGRAM itself when it names its package, as gen.P48) run one
#       after the other in one process per option string (ProgramBatch, batch/ProgramBatch.java,
#       which CLASSES holds as well), each program's share of the standard output and standard
#       error the same as its interpreted run kept by its baseline check in DIR/PROGRAM (which
#       ended with status 0: a program that ends otherwise, takes an option or prints its stack
#       does not run in a batch), the batch's marker lines naming its programs in order, the
#       batch ending with status 0 after its last program; the
#       compile history of each run (of the --listed-copt runs, when some are) passes the compiled
#       check for the methods of all the LISTs given. Every program that differs is named with the
#       options of its run. At the first call (--threshold 0) the programs' main methods stay
#       interpreted, as the launcher leaves a program's main (a SKIP given by the property
#       com.varden.jit.compileopt.more, which adds to the options, "-" too).
#   vmjit_check.sh baselines --vm "[EMULATOR] VMRUN" --cp CLASSES [--ref "JAVA COMMAND"]...
#                  [--against DIR] --baselines DIR PROGRAM...
#       the baseline check of every PROGRAM in one process: the programs run interpreted one
#       after the other (ProgramBatch) and so on every reference runtime (with --against DIR, the
#       runs kept in DIR/PROGRAM stand for them), each program's share of the standard output and
#       standard error the same everywhere; both batches end with status 0 after their last
#       program, their marker lines naming the programs in order. Each program that agrees has
#       its share kept in DIR/PROGRAM as its interpreted run (exit status 0), as its own baseline
#       check would keep it; each that does not is named, and nothing is kept for it.
#   --failed FILE (batch): FILE gets a line per fault for the script that runs the batch:
#       "differs PROGRAM" (its share, its share missing while the batch went on past it, the
#       batch stopping in it, or the compile history of its methods), "stopped PROGRAM" (the batch
#       stopped before it, which is then also a "batch" fault), "batch" (how the batch ended, its
#       marker lines, or a history fault of no program's methods); empty when every program
#       passed.
set -u
mode=$1
shift
vm= cp= list= transfer= baseline= baselines= history= against= expect= threshold=2 none_failed=0 failed_file=
may_give_up=0 timeout_given=
refs=()
copts=()
listed=()
while [ $# -gt 0 ]; do
    case $1 in
    --vm) vm=$2; shift 2 ;;
    --cp) cp=$2; shift 2 ;;
    --ref) refs+=("$2"); shift 2 ;;
    --list) list=$2; shift 2 ;;
    --transfer) transfer=$2; shift 2 ;;
    --threshold) threshold=$2; shift 2 ;;
    --none-failed) none_failed=1; shift ;;
    --may-give-up) may_give_up=1; shift ;;
    --timeout) timeout_given=$2; shift 2 ;;
    --history) history=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --against) against=$2; shift 2 ;;
    --expect) expect=$2; shift 2 ;;
    --baselines) baselines=$2; shift 2 ;;
    --failed) failed_file=$2; shift 2 ;;
    --copt) copts+=("$2"); listed+=(0); shift 2 ;;
    --listed-copt) copts+=("$2"); listed+=(1); shift 2 ;;
    -*) echo "vmjit_check.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ -z "$vm" ] || [ -z "$cp" ] || [ $# -eq 0 ] || { [ $# -ne 1 ] && [ "$mode" != batch ] && [ "$mode" != baselines ]; }; then
    echo "usage: vmjit_check.sh same|compiled --vm \"[EMULATOR] VMRUN\" --cp CLASSES [--copt OPTIONS]... [--ref CMD]... [--list FILE] MAIN" >&2
    echo "       vmjit_check.sh batch --vm \"[EMULATOR] VMRUN\" --cp CLASSES --baselines DIR [--copt OPTIONS]... PROGRAM[=LIST]..." >&2
    echo "       vmjit_check.sh baselines --vm \"[EMULATOR] VMRUN\" --cp CLASSES [--ref CMD]... [--against DIR] --baselines DIR PROGRAM..." >&2
    exit 2
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vmjit.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# the command line's class and arguments; a batch's programs, their classes and their lists, the
# lists in one
main=$1 main_args=("$1") batched=() mains=() run_timeout=300
# the program each listed method belongs to (batch), for the faults of the compiled check
declare -A owner_of=()
if [ "$mode" = batch ] || [ "$mode" = baselines ]; then
    [ -n "$baselines" ] || fail "$mode: no --baselines folder"
    main=ProgramBatch main_args=(ProgramBatch) run_timeout=1200
    for a in "$@"; do
        p=${a%%=*}
        batched+=("$p")
        case $p in *.*) mains+=("$p") ;; *) mains+=("vj.$p") ;; esac
        main_args+=("${mains[-1]}")
        if [ "$a" != "$p" ]; then
            [ "$mode" = batch ] || fail "baselines: no method list is checked ($a)"
            [ -r "${a#*=}" ] || fail "no method list ${a#*=}"
            list=$tmp/lists
            cat "${a#*=}" >>"$list"
            while IFS= read -r l; do
                [ -z "$l" ] || owner_of[$l]=$p
            done <"${a#*=}"
        fi
    done
fi
[ -z "$timeout_given" ] || run_timeout=$timeout_given

[ ${#copts[@]} -gt 0 ] || { copts=(NALL); listed=(0); }
# --list checks every run's history unless some runs were named with --listed-copt
case " ${listed[*]} " in *" 1 "*) ;; *) [ -z "$list" ] || listed=("${listed[@]/0/1}") ;; esac
export VARDEN_MIXED_MODE_THRESHOLD=$threshold
[ -z "$transfer" ] || export VARDEN_TRANSFER_THRESHOLD=$transfer
keep_interpreted='SKIP(quiet){vj/*}{i_*}'
# A program run alone enters main from the launcher, which leaves it interpreted (only a loop's
# transfer compiles it); a batch calls it, and at the first call it would be compiled with its
# callees inlined into it. Without transfers, a batch keeps the main methods of the programs'
# packages interpreted: by a property, whose options add to those of the environment and to the
# default options when LUMORA_COMPILEOPT is unset.
vm_props=()
if [ "$mode" = batch ] && [ "$threshold" = 0 ]; then
    [ -z "$transfer" ] && [ -z "${VARDEN_TRANSFER_THRESHOLD:-}" ] ||
        fail "batch: at the first call with transfers a program's main would be compiled at its call"
    keep_main=
    for m in "${mains[@]}"; do
        pkg=${m%.*}
        case ";$keep_main;" in
        *";SKIP(quiet){${pkg//.//}/*}{main};"*) ;;
        *) keep_main+="${keep_main:+;}SKIP(quiet){${pkg//.//}/*}{main}" ;;
        esac
    done
    vm_props=("-Dcom.varden.jit.compileopt.more=$keep_main")
fi

run() { # run <tag> <command...>: output in $tmp/<tag>.out/.err/.rc
    local tag=$1
    shift
    # (the callers give the emulator and the runner as separate words)
    timeout -k 5 "$run_timeout" "$@" >"$tmp/$tag.out" 2>"$tmp/$tag.err" </dev/null
    echo $? >"$tmp/$tag.rc"
}

compiled_run() { # compiled_run <tag> <options> [<history file>]: run under the compile options
    (
        if [ "$2" = - ]; then
            unset LUMORA_COMPILEOPT
        else
            export LUMORA_COMPILEOPT="$2;$keep_interpreted"
        fi
        [ -z "${3-}" ] || export LUMORA_COMPILING="$3"
        run "$1" $vm "${vm_props[@]}" -cp "$cp" "${main_args[@]}"
        # With a history the compile loop also notes an attempt that a stage left (a give-up at
        # the loop's exit point) on standard output, in the middle of the program's line: the
        # note goes, the give-up stays in the history, which the checks read.
        if [ -n "${3-}" ] && grep -q 'Failed longjmp=' "$tmp/$1.out"; then
            perl -0pi -e 's/Failed longjmp=-?[0-9]+, optlevel=[0-9]+, by Thread EE=0x[0-9a-f]+ \{[^}]*\}\n//g' "$tmp/$1.out"
        fi
    )
}

# Every process started costs, and the suite runs this script some thousand times: the checks
# below read the kept runs where they lie and use the shell's own commands where they can.
same() { # same <run1> <run2> <what>: runs named by the path of their files without .out/.err/.rc
    local s a= b=
    for s in out err rc; do
        # exit statuses are one line each, written by run(): compared by the shell itself
        if [ $s = rc ] && read -r a <"$1.rc" && read -r b <"$2.rc" && [ "$a" = "$b" ]; then
            continue
        fi
        if ! cmp -s "$1.$s" "$2.$s"; then
            diff -u --label "${1##*/}" --label "${2##*/}" "$1.$s" "$2.$s" | head -40
            # (an assertion or a crash of the second run names itself on its standard error)
            [ $s != out ] || cmp -s "$1.err" "$2.err" || { echo "standard error of ${2##*/}:"; tail -5 "$2.err"; }
            fail "$3: standard ${s/rc/exit status} differs"
        fi
    done
}

int=$tmp/int
interpreted() { # the interpreted run ($int.*), or the one kept by the baseline check
    if [ -n "$baseline" ] && [ "$mode" != baseline ]; then
        int=$baseline/int
        for s in out err rc; do
            [ -f "$int.$s" ] && [ -r "$int.$s" ] || fail "no interpreted run kept in $baseline"
        done
    else
        run int $vm -Djava.compiler=NONE -cp "$cp" "$main"
    fi
}

check_list() { # check_list <history> <options>: the compiled check of one compile history
    [ -r "$list" ] || fail "no method list $list"
    local h=$1 o=$2 count=0 header=0 m l
    local -a missed=() untransferred=() kept=() lines=() gave=()
    # One pass over the list and the history, tagged lines out: M "failed:" and "not compiled:"
    # for the methods of the list without a compiled line or with a failure line (with
    # --none-failed "failed:" for the other failed methods of the test classes too), T the methods
    # without a compile line for a transfer, K the first ten compile lines of methods kept
    # interpreted, and last N with the count of listed methods and whether the history has its
    # header.
    awk -F'\t' -v none_failed="$none_failed" -v may_give_up="$may_give_up" '
        FNR == NR { if ($0 != "" && $0 !~ /^#/) { want[$0] = 1; order[++n] = $0 } next }
        /^\*\*\*\* LUMORA Compile History \*\*\*\* / { header = 1 }
        /^Gave up\t[{][^}]*[}][{][^}]*[}] ./ {
            k = $2; sub(/[}] .*/, "}", k); r = $2; sub(/^[^}]*[}][{][^}]*[}] /, "", r); why[k] = r
        }
        /^Compiling\t/ { attempt[$0] = 1 }
        /^Compiling\t[{]vj\/[^}]*[}][{]i_/ { if (kept++ < 10) print "K\t" $0 }
        /^0x00000000 F\t/ {
            failed[$2] = 1
            if (none_failed && $2 ~ /^[{]vj\// && !($2 in want) && !($2 in told)) { told[$2] = 1; print "M\tfailed: " $2 }
            next
        }
        /^0x[0-9a-f]+  \t/ && $1 != "0x00000000  " { compiled[$2] = 1 }
        END {
            for (i = 1; i <= n; i++) {
                m = order[i]
                if (m in failed && may_give_up && (m in why)) print "G\t" m " gave up: " why[m]
                else if (m in failed) print "M\tfailed: " m
                else if (!(m in compiled)) print "M\tnot compiled: " m
                if (!(("Compiling\t" m " X") in attempt)) print "T\t" m
            }
            print "N\t" n "\t" header + 0
        }' "$list" "$h" >"$tmp/check.txt"
    mapfile -t lines <"$tmp/check.txt"
    for l in "${lines[@]}"; do
        case $l in
        M$'\t'*) missed+=("${l#M$'\t'}") ;;
        T$'\t'*) untransferred+=("${l#T$'\t'}") ;;
        K$'\t'*) kept+=("${l#K$'\t'}") ;;
        G$'\t'*) gave+=("${l#G$'\t'}") ;;
        N$'\t'*) l=${l#N$'\t'}; count=${l%%$'\t'*}; header=${l#*$'\t'} ;;
        esac
    done
    [ "$header" = 1 ] || fail "no compile history"
    missing=${#missed[@]}
    [ "$missing" -eq 0 ] || printf '%s\n' "${missed[@]}"
    [ "$count" -gt 0 ] || fail "the list $list names no method"
    if [ "$missing" -gt 0 ]; then
        grep -F '{vj/' "$h" | head -40
        if [ "$none_failed" = 1 ]; then
            grep -E $'^Gave up\t[{]vj/' "$h" | head -20
            fail "$missing methods failed or, listed, were not compiled ($o)"
        fi
        fail "$missing of the listed methods were not compiled ($o)"
    fi
    if [ -n "$transfer" ] && [ ${#untransferred[@]} -gt 0 ]; then
        fail "${untransferred[0]} was not compiled for a transfer ($o)"
    fi
    if [ -n "$history" ]; then
        [ -r "$history" ] || fail "no history lines $history"
        # The first line of FILE not found in order, or nothing.
        miss=$(awk 'FNR == NR { if ($0 != "" && $0 !~ /^#/) want[++n] = $0; next }
                    k < n && $0 == want[k + 1] { k++ }
                    END { if (k < n) print want[k + 1] }' "$history" "$h")
        if [ -n "$miss" ]; then
            grep -E '^(Direct-bound|Withdrawn|Patched|Recompile)' "$h" | head -40
            fail "the history lacks, in order: $miss"
        fi
    fi
    if [ ${#kept[@]} -gt 0 ]; then
        printf '%s\n' "${kept[@]}"
        fail "a method kept interpreted was compiled ($o)"
    fi
    [ ${#gave[@]} -eq 0 ] || printf '%s\n' "${gave[@]}"
    echo "$main: the $count listed methods were compiled${gave[0]:+ or given up with a reason} ($o); the i_* methods stayed interpreted"
}

case $mode in
same|baseline)
    # a failed baseline check leaves no interpreted run behind for the checks that use it
    [ "$mode" = baseline ] && rm -rf "$baseline"
    interpreted
    # (a class that is not there gives the same error everywhere: no comparison then)
    if grep -q '^Error: Could not find or load main class' "$int.err"; then
        cat "$int.err"
        fail "the program did not start"
    fi
    # The references run in the scratch folder, where a crash report of theirs is thrown away.
    abscp=
    [ ${#refs[@]} -eq 0 ] || abscp=$(IFS=:; for e in $cp; do printf '%s:' "$(realpath "$e")"; done)
    n=0
    for r in "${refs[@]}"; do
        n=$((n + 1))
        (cd "$tmp" && run ref$n $r -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow -cp "${abscp%:}" "$main")
        same "$tmp/ref$n" "$int" "interpreted against the reference $r"
    done
    if [ -n "$expect" ]; then
        [ -r "$expect" ] || fail "no expected output $expect"
        printf '0\n' >"$tmp/expect.rc"
        : >"$tmp/expect.err"
        cp "$expect" "$tmp/expect.out"
        same "$tmp/expect" "$int" "interpreted against the expected output $expect"
        n=$((n + 1))
    fi
    if [ -n "$against" ]; then
        for s in out err rc; do
            cp "$against/int.$s" "$tmp/against.$s" 2>/dev/null || fail "no interpreted run kept in $against"
        done
        same "$tmp/against" "$int" "interpreted against the one kept in $against"
        n=$((n + 1))
    fi
    if [ "$mode" = baseline ]; then
        [ -n "$baseline" ] || fail "baseline: no --baseline folder"
        mkdir -p "$baseline"
        cp "$int.out" "$int.err" "$int.rc" "$baseline/"
        read -r rc <"$int.rc"
        echo "$main: interpreted run kept ($(wc -l <"$int.out") lines, exit status $rc), $n reference runtime(s) agree"
        exit 0
    fi
    [ -n "$list" ] || [ "${listed[*]}" = "${listed[*]/1/}" ] || fail "--listed-copt without --list"
    k=0
    for o in "${copts[@]}"; do
        k=$((k + 1))
        if [ "${listed[k - 1]}" = 1 ]; then
            compiled_run jit "$o" "$tmp/history$k.txt"
        else
            compiled_run jit "$o"
        fi
        l=$o
        [ "$o" != - ] || l="the default options"
        same "$int" "$tmp/jit" "compiled ($l) against interpreted"
        [ "${listed[k - 1]}" != 1 ] || check_list "$tmp/history$k.txt" "$l"
    done
    read -r rc <"$int.rc"
    echo "$main: same output ($(wc -l <"$int.out") lines), same errors, exit status $rc," \
         "compiled with ${copts[*]/#-/the default options}, interpreted, $n reference runtime(s)"
    ;;
batch)
    . "$(dirname "$0")/batch_lib.sh"
    faults=()
    fault() { # fault <line>: a line of --failed, once
        case " ${faults[*]/%/;} " in *" $1; "*) ;; *) faults+=("$1") ;; esac
    }
    # history_faults: a fault for each program whose methods check_list found at fault (in
    # $tmp/check.txt), else one of the batch; a program the batch stopped before compiled nothing
    # (its fault is told already)
    history_faults() {
        local l c k m found=0
        while IFS= read -r l; do
            case $l in
            M$'\t'*|K$'\t'*) ;;
            T$'\t'*) [ -n "$transfer" ] || continue ;;
            *) continue ;;
            esac
            m=${l#*$'\t'} m=${m#*: }
            if [ -n "${owner_of[$m]:-}" ]; then
                found=1
                case " ${faults[*]/%/;} " in *" stopped ${owner_of[$m]}; "*) ;; *) fault "differs ${owner_of[$m]}" ;; esac
                continue
            fi
            c=${l#*\{} c=${c%%\}*} c=${c%%\$*}
            for k in "${!mains[@]}"; do
                [ "${mains[k]}" = "${c//\//.}" ] || continue
                found=1
                case " ${faults[*]/%/;} " in *" stopped ${batched[k]}; "*) ;; *) fault "differs ${batched[k]}" ;; esac
            done
        done < <(cat "$tmp/check.txt" 2>/dev/null)
        [ "$found" = 1 ] || fault batch
    }
    for p in "${batched[@]}"; do
        for s in out err rc; do
            [ -f "$baselines/$p/int.$s" ] && [ -r "$baselines/$p/int.$s" ] || fail "$p: no interpreted run kept in $baselines/$p"
        done
        read -r rc <"$baselines/$p/int.rc"
        [ "$rc" = 0 ] || fail "$p: its interpreted run ends with status $rc: it cannot run in a batch"
    done
    k=0 bad=0
    for o in "${copts[@]}"; do
        k=$((k + 1))
        l=$o
        [ "$o" != - ] || l="the default options"
        if [ "${listed[k - 1]}" = 1 ]; then
            compiled_run jit "$o" "$tmp/history$k.txt"
        else
            compiled_run jit "$o"
        fi
        rm -rf "$tmp/split"
        mkdir -p "$tmp/split"
        batch_split "$tmp/jit.out" "$tmp/jit.err" "$tmp/split"
        # (only a program the batch stopped before may run alone in the caller's stead: one whose
        # marker line is missing or misnamed ran in compiled code, the batch's own, and fails)
        mapfile -t fates < <(batch_fates "$tmp/split" "${mains[@]}")
        for j in "${!batched[@]}"; do
            p=${batched[j]} d=$tmp/split/${mains[j]}
            case ${fates[j]} in
            stopped)
                echo "FAIL: $p under $l: did not run (the batch stopped before it)"
                fault "stopped $p"
                bad=1
                continue
                ;;
            unmarked)
                echo "FAIL: $p under $l: no share of the output, though the batch went on past it (its marker line missing or misnamed)"
                fault "differs $p"
                bad=1
                continue
                ;;
            running)
                echo "FAIL: $p under $l: the batch stopped while it ran, or before the next program's marker line"
                fault "differs $p"
                bad=1
                [ -f "$d.out" ] && [ -f "$d.err" ] || continue
                ;;
            esac
            echo 0 >"$d.rc"
            (same "$baselines/$p/int" "$d" "$p compiled ($l) against interpreted") || { fault "differs $p"; bad=1; }
        done
        read -r rc <"$tmp/jit.rc"
        if ! how=$(batch_ended "$tmp/split" "$rc"); then
            tail -n 20 "$tmp/jit.err"
            echo "FAIL under $l: $how"
            fault batch
            bad=1
        fi
        if ! how=$(batch_marks "$tmp/split" "${mains[@]}"); then
            echo "FAIL under $l: $how"
            fault batch
            bad=1
        fi
        rm -f "$tmp/check.txt"
        if [ "${listed[k - 1]}" = 1 ] && ! (check_list "$tmp/history$k.txt" "$l"); then
            history_faults
            bad=1
        fi
    done
    [ -z "$failed_file" ] || printf '%s\n' "${faults[@]}" | sed '/^$/d' >"$failed_file"
    [ "$bad" = 0 ] || exit 1
    echo "${#batched[@]} programs in one process per string, each as interpreted:" \
         "compiled with ${copts[*]/#-/the default options}"
    ;;
baselines)
    . "$(dirname "$0")/batch_lib.sh"
    # a program at fault leaves no interpreted run behind for the checks that use it
    for p in "${batched[@]}"; do
        rm -rf "${baselines:?}/$p"
    done
    declare -A at_fault=()
    # split_run <tag> <what>: cuts the batch run <tag> into $tmp/<tag>.split, each share with its
    # status file; names each program at fault in how the batch went, and the batch's own faults
    split_run() {
        local tag=$1 what=$2 d=$tmp/$1.split j p m rc how
        mkdir -p "$d"
        batch_split "$tmp/$tag.out" "$tmp/$tag.err" "$d"
        mapfile -t fates < <(batch_fates "$d" "${mains[@]}")
        for j in "${!batched[@]}"; do
            p=${batched[j]} m=${mains[j]}
            case ${fates[j]} in
            ran) echo 0 >"$d/$m.rc" ;;
            stopped) echo "FAIL: $p ($what): did not run (the batch stopped before it)"; at_fault[$p]=1 ;;
            unmarked) echo "FAIL: $p ($what): no share of the output, though the batch went on past it"; at_fault[$p]=1 ;;
            running) tail -n 20 "$tmp/$tag.err"; echo "FAIL: $p ($what): the batch stopped while it ran"; at_fault[$p]=1 ;;
            esac
        done
        # a program that threw out of its main method ends the batch with status 1
        for j in "${!batched[@]}"; do
            [ ! -f "$d/${mains[j]}.err" ] || ! grep -q "^ProgramBatch: ${mains[j]//./\.} threw " "$d/${mains[j]}.err" || {
                echo "FAIL: ${batched[j]} ($what): threw out of its main method"; at_fault[${batched[j]}]=1; }
        done
        read -r rc <"$tmp/$tag.rc"
        if ! how=$(batch_ended "$d" "$rc") || ! how=$(batch_marks "$d" "${mains[@]}"); then
            echo "FAIL ($what): $how"
            batch_bad=1
        fi
    }
    batch_bad=0
    run int $vm -Djava.compiler=NONE -cp "$cp" "${main_args[@]}"
    split_run int interpreted
    abscp=
    [ ${#refs[@]} -eq 0 ] || abscp=$(IFS=:; for e in $cp; do printf '%s:' "$(realpath "$e")"; done)
    n=0
    for r in "${refs[@]}"; do
        n=$((n + 1))
        (cd "$tmp" && run ref$n $r -XX:-ShowCodeDetailsInExceptionMessages -XX:-OmitStackTraceInFastThrow -cp "${abscp%:}" "${main_args[@]}")
        split_run ref$n "the reference $r"
        for j in "${!batched[@]}"; do
            p=${batched[j]} m=${mains[j]}
            [ -f "$tmp/ref$n.split/$m.rc" ] && [ -f "$tmp/int.split/$m.rc" ] || continue
            (same "$tmp/ref$n.split/$m" "$tmp/int.split/$m" "$p: interpreted against the reference $r") || at_fault[$p]=1
        done
    done
    if [ -n "$against" ]; then
        n=$((n + 1))
        for j in "${!batched[@]}"; do
            p=${batched[j]} m=${mains[j]}
            [ -f "$tmp/int.split/$m.rc" ] || continue
            for s in out err rc; do
                [ -f "$against/$p/int.$s" ] && [ -r "$against/$p/int.$s" ] ||
                    { echo "FAIL: $p: no interpreted run kept in $against/$p"; at_fault[$p]=1; continue 2; }
            done
            (same "$against/$p/int" "$tmp/int.split/$m" "$p: interpreted against the one kept in $against/$p") || at_fault[$p]=1
        done
    fi
    kept=0
    for j in "${!batched[@]}"; do
        p=${batched[j]} m=${mains[j]}
        [ -z "${at_fault[$p]:-}" ] || continue
        mkdir -p "$baselines/$p"
        cp "$tmp/int.split/$m.out" "$baselines/$p/int.out"
        cp "$tmp/int.split/$m.err" "$baselines/$p/int.err"
        echo 0 >"$baselines/$p/int.rc"
        kept=$((kept + 1))
    done
    if [ ${#at_fault[@]} -gt 0 ] || [ "$batch_bad" = 1 ]; then
        [ ${#at_fault[@]} -eq 0 ] || echo "FAIL: the baseline check of ${!at_fault[*]}"
        exit 1
    fi
    echo "${#batched[@]} programs in one process: interpreted runs kept, $n reference runtime(s) agree"
    ;;
compiled)
    [ -r "$list" ] || fail "no method list $list"
    compiled_run hist "${copts[0]}" "$tmp/history.txt"
    interpreted
    cmp -s "$tmp/hist.rc" "$int.rc" || fail "exit status $(cat "$tmp/hist.rc"), interpreted $(cat "$int.rc")"
    check_list "$tmp/history.txt" "${copts[0]}"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

#!/usr/bin/env bash
# The main job, as far as the system runs today: builds what it needs, then runs a Java program
# through the Wendrel launcher on our own VM (libjvm.so of this build) with the compiler loaded,
# under the IA-32 emulator where the machine needs one. Without arguments it runs an n-body
# simulation; otherwise the given class and arguments, found on CLASSPATH or the -classpath option
# (which then replaces the boot path, as this launcher does: prefer CLASSPATH).
#   scripts/run.sh [<MainClass> [args...]]
# Methods run compiled under the default options with transfers on
# (LUMORA_COMPILEOPT="NDOPT_SCHEDULE;NCOLORQUAD": the default string without NMMI2JIT, which keeps a
# running loop interpreted) and an interpreted loop moves into its compiled method after
# VARDEN_TRANSFER_THRESHOLD (100) backward jumps, so that a program whose work sits in main runs
# compiled; either variable set in the environment is taken as it is.
# -Djava.compiler=NONE runs the program interpreted only. At the end one line on standard error
# tells what the compiler did, from the compile history (LUMORA_COMPILING, a file of this run
# unless set): the methods that ran compiled and those whose compilation failed.
# The machine is set up once per build folder (scripts/setup.sh runs again when build/.setup-done
# is removed); a second run with nothing changed only checks that the launcher, the VM, the
# compiler and the classes are built. VEXA_RUN_BUILT=1 skips even that, and VEXA_BUILD_DIR names
# another build folder than build/ (the tests use both).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VEXA_BUILD_DIR:-build}
if [ "${VEXA_RUN_BUILT:-}" != 1 ]; then
    if [ ! -f "$build/.setup-done" ]; then
        bash scripts/setup.sh >/dev/null
        mkdir -p "$build"
        touch "$build/.setup-done"
    fi
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G "Unix Makefiles" >/dev/null
    cmake --build "$build" -j"$(nproc)" --target wendrel jvm java Lumora vexavm_classlib bench_java >/dev/null
fi
if [ $# -eq 0 ]; then
    export CLASSPATH=$(cd "$build" && pwd)/bench/classes
    set -- NBody 100000
fi
export LUMORA_COMPILEOPT=${LUMORA_COMPILEOPT-"NDOPT_SCHEDULE;NCOLORQUAD"}
export VARDEN_TRANSFER_THRESHOLD=${VARDEN_TRANSFER_THRESHOLD-100}
emulator=qemu-i386
grep -q '^VEXA_IA32_RUNS:[A-Z]*=0$' "$build/CMakeCache.txt" 2>/dev/null && emulator=
history=${LUMORA_COMPILING:-}
own_history=
if [ -z "$history" ]; then
    history=$(mktemp "${TMPDIR:-/tmp}/lumora-history.XXXXXX")
    own_history=$history
    trap 'rm -f "$own_history"' EXIT
fi
export LUMORA_COMPILING=$history
status=0
$emulator "$build/bin/wendrel" "$@" || status=$?

# The compile history in one line: methods compiled (those entered from a running loop among
# them), and the methods whose compilation failed, with the code generator's reasons.
if [ "$history" != stderr ] && [ "$history" != stdout ] && [ -s "$history" ]; then
    awk -F'\t' '
        /^Compiling\t/ { if ($2 ~ / X$/) { m = $2; sub(/ X$/, "", m); entered[m] = 1 } next }
        /^0x00000000 F\t/ { failed[$2] = 1; next }
        $1 ~ /^0x[0-9a-f]+(:0x[0-9a-f]+)?  $/ { compiled[$2] = 1; next }
        /^Gave up\t/ {
            if (match($2, /^\{[^}]*\}\{[^}]*\}/)) reason[substr($2, 1, RLENGTH)] = substr($2, RLENGTH + 2)
            next
        }
        END {
            n = 0; x = 0
            for (m in compiled) { n++; if (m in entered) x++ }
            f = 0; list = ""
            for (m in failed) {
                if (m in compiled) continue
                f++
                name = m; gsub(/\}\{/, ".", name); gsub(/[{}]/, "", name); gsub(/\//, ".", name)
                list = list (list == "" ? "" : ", ") name ((m in reason) ? " (" reason[m] ")" : "")
            }
            printf "Lumora: %d method%s ran compiled (%d of them entered from a running loop); %d stayed interpreted after a failed compilation%s; the others were not called often enough to be compiled\n",
                   n, n == 1 ? "" : "s", x, f, f ? ": " list : ""
        }' "$history" >&2
fi
exit $status

#!/usr/bin/env bash
# The main job, as far as the system runs today: builds what it needs, then runs a Java program
# through the Wendrel launcher on our own VM (libjvm.so of this build) with the compiler loaded,
# under the IA-32 emulator. Without arguments it runs an n-body simulation; otherwise the given
# class and arguments, found on CLASSPATH or the -classpath option (which then replaces the boot
# path, as this launcher does: prefer CLASSPATH).
#   scripts/run.sh [<MainClass> [args...]]
# Methods run compiled with every optimisation off (LUMORA_COMPILEOPT=NALL, the options under
# which the compiler emits code today) unless LUMORA_COMPILEOPT says otherwise;
# -Djava.compiler=NONE runs the program interpreted only. The machine is set up once per build
# folder (scripts/setup.sh runs again when build/.setup-done is removed); a second run with
# nothing changed only checks that the launcher, the VM, the compiler and the classes are built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/.setup-done ]; then
    bash scripts/setup.sh >/dev/null
    mkdir -p build
    touch build/.setup-done
fi
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)" --target wendrel jvm java Lumora vexavm_classlib bench_java >/dev/null
if [ $# -eq 0 ]; then
    export CLASSPATH=$PWD/build/bench/classes
    set -- NBody 100000
fi
export LUMORA_COMPILEOPT=${LUMORA_COMPILEOPT-NALL}
exec qemu-i386 build/bin/wendrel "$@"

#!/usr/bin/env bash
# The main job, as far as the system runs today: builds everything, then runs a Java program
# through the Wendrel launcher on our own VM (libjvm.so of this build), under the IA-32
# emulator. Without arguments it runs an n-body simulation; otherwise the given class and
# arguments, found on CLASSPATH or the -classpath option (which then replaces the boot path,
# as this launcher does: prefer CLASSPATH).
#   scripts/run.sh [<MainClass> [args...]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake -S . -B build -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
    export CLASSPATH=$PWD/build/bench/classes
    set -- NBody 100000
fi
exec qemu-i386 build/bin/wendrel "$@"

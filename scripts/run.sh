#!/usr/bin/env bash
# The main job, as far as the system runs today: builds everything, then runs a Java program
# (an n-body simulation, or the class and arguments given) on our own VM under the IA-32
# emulator.
#   scripts/run.sh [-cp <path> <MainClass> [args...]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake -S . -B build -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
    set -- -cp build/bench/classes NBody 100000
fi
exec qemu-i386 build/bin/vmrun "$@"

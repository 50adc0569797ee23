#!/usr/bin/env bash
# The main job, as far as the system runs today: builds everything, then runs a Java
# program that calls into a native library of this build on a 32-bit JVM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake -S . -B build -G "Unix Makefiles" >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec scripts/jvm32 -Djava.library.path=build/lib -cp build/tests/smoke/classes SmokeJni

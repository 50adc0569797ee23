#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The compiler cache serves every clone of the tree wherever it lies: paths under the tree are
# hashed relative to it and the build folder's own path is left out, so a fresh clone compiles
# from the cache that other checkouts of the same sources filled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Jobs: the processors, but half of them past four. The tests are short emulated processes, and
# side by side on every processor of a larger machine each takes far more processor time for the
# same work (all jitlink.nall entries, 8 processors: -j8 207 processor-seconds in 28 s, -j4 151 in
# 39 s, -j2 138 in 70 s). VEXA_TEST_JOBS chooses another number.
cpus=$(nproc)
jobs=${VEXA_TEST_JOBS:-$((cpus > 4 ? cpus / 2 : cpus))}
# The test programs with the gtest and gmock headers precompiled (VEXA_TEST_PCH): on a fresh
# machine, whose compiler cache is empty, each test source saves the 2 to 5 processor-seconds of
# parsing them (of 5 to 22); the cache compiles with a precompiled header only under this
# sloppiness.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
cmake -S . -B build -G "Unix Makefiles" -DVEXA_TEST_PCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300

#!/usr/bin/env python3
"""Lists the tests that have a pass pattern (CTest then ignores their exit status) but do not
run through the status wrapper, whose pattern does not want the status line last, or whose fail
pattern lacks the runtimes' crash reports. Passes when there is none.

usage: output_tests_audit.py CTEST BUILD_DIR RUN_STATUS CRASH_REGEX
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def test_list(ctest, build):
    """The tests as ctest sees them, read from a copy of the build's test files: ctest writes
    its log into the folder it lists, which would spoil the log of a run this test is part of."""
    with tempfile.TemporaryDirectory() as copy:
        for folder, _, files in os.walk(build):
            if "CTestTestfile.cmake" in files:
                into = os.path.join(copy, os.path.relpath(folder, build))
                os.makedirs(into, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), into)
        return subprocess.run([ctest, "--show-only=json-v1", "--test-dir", copy],
                              capture_output=True, text=True, check=True).stdout


def main():
    ctest, build, wrapper, crash = sys.argv[1:5]
    listing = test_list(ctest, build)
    tests = json.loads(listing)["tests"]
    status_line = re.compile(r"\nexit status -?[0-9]+\n\$$")
    bad = []
    judged = 0
    for t in tests:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        passes = props.get("PASS_REGULAR_EXPRESSION")
        if passes is None:
            continue
        judged += 1
        command = t.get("command") or [""]
        if isinstance(passes, str):
            passes = [passes]
        fails = props.get("FAIL_REGULAR_EXPRESSION") or []
        if isinstance(fails, str):
            fails = [fails]
        why = []
        if os.path.realpath(command[0]) != os.path.realpath(wrapper):
            why.append("runs " + command[0] + ", not " + wrapper)
        if len(passes) != 1 or not status_line.search(passes[0]):
            why.append("its pass pattern does not end with the status line")
        if not any(crash in f for f in fails):
            why.append("its fail pattern lacks the crash reports")
        if why:
            bad.append(t["name"] + ": " + "; ".join(why))
    for b in bad:
        print(b)
    print("%d tests of %d judged by their output, %d without their exit status" % (judged, len(tests), len(bad)))
    return 1 if bad or judged == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

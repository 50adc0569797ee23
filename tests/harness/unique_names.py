#!/usr/bin/env python3
"""Every test ctest sees has a name of its own: two entries of one name (two gtest programs with
a test suite of the same name and the same prefix, say) make CTest give one the properties of
the other and a failure name the wrong program.
    unique_names.py CTEST BUILD_DIR"""
import collections
import json
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]
listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                         capture_output=True, text=True).stdout
tests = json.loads(listing)["tests"]
names = collections.Counter(t["name"] for t in tests)
twice = sorted(n for n, k in names.items() if k > 1)
for n in twice:
    commands = [" ".join(t.get("command", [])) for t in tests if t["name"] == n]
    print(f"{n} names {names[n]} entries:")
    for c in commands:
        print(f"    {c}")
if twice:
    print(f"{len(twice)} names given to more than one entry (give one program a PREFIX of its own)")
    sys.exit(1)
print(f"{len(tests)} entries, each with a name of its own")

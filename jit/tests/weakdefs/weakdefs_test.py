#!/usr/bin/env python3
"""The check that the compiler's objects define no weak symbol of their own, tried on objects
built for it: it refuses each weak definition (C++ and C linkage, functions and data), alone and
inside a static archive, and lets the compiler's own vague linkage pass. nm, not the check,
shows that the passing object really holds weak symbols.

usage: weakdefs_test.py CHECK_SCRIPT READELF AR NM OBJECT...
"""
import os
import subprocess
import sys
import tempfile

failures = []


def expect(cond, what):
    if not cond:
        failures.append(what)
        print(f"FAILED: {what}")


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


def plain_name(mangled):
    """The demangled name without its parameter list."""
    text = run(["c++filt", mangled]).stdout.strip() or mangled
    return text.split("(")[0]


def main():
    script, readelf, ar, nm = sys.argv[1:5]
    objects = {os.path.basename(o): o for o in sys.argv[5:]}
    vague = objects["vague_linkage.cpp.o"]
    weak = objects["weak_entry.cpp.o"]
    sys.path.insert(0, os.path.dirname(script))
    import weak_definitions as wd

    # The fixture of vague linkage holds weak definitions (W, V) and a weak reference (w).
    kinds = {line.split()[-2] for line in run([nm, vague]).stdout.splitlines() if len(line.split()) >= 2}
    expect({"W", "V", "w"} <= kinds, f"vague_linkage.o lacks weak symbols of some kind: nm shows {sorted(kinds)}")
    expect(wd.weak_definitions(readelf, vague) == [], "vague linkage is refused")

    # Worked by hand from weak_entry.cpp: three weak definitions, each in a section of its own
    # kind (.text, .text, .data) and none in a COMDAT group.
    wanted = {("update_location_info_of_method_invocation_info", "FUNC"),
              ("weakdefs_c_entry", "FUNC"), ("weakdefs_table", "OBJECT")}
    found = wd.weak_definitions(readelf, weak)
    expect({(plain_name(s), k) for _, s, k in found} == wanted and len(found) == 3,
           f"weak_entry.o: found {found}")

    with tempfile.TemporaryDirectory() as tmp:
        lib = os.path.join(tmp, "libfixture.a")
        r = run([ar, "rcs", lib, vague, weak])
        expect(r.returncode == 0, f"ar: {r.stderr}")
        found = wd.weak_definitions(readelf, lib)
        expect(sorted(plain_name(s) for _, s, _ in found) == sorted(n for n, _ in wanted),
               f"archive: found {found}")
        expect(all(o == f"{lib}(weak_entry.cpp.o)" for o, _, _ in found), f"archive members: {found}")

        # The command: status 0, 1 (each definition named) or 2 (nothing it could read).
        r = run([sys.executable, script, readelf, vague])
        expect(r.returncode == 0 and r.stdout == "", f"command on vague_linkage.o: {r.returncode} {r.stdout}")
        r = run([sys.executable, script, readelf, vague, lib])
        expect(r.returncode == 1, f"command on the archive: status {r.returncode}")
        for name, _ in wanted:
            expect(f"weak_entry.cpp.o): weak definition of" in r.stdout and name in r.stdout,
                   f"command output does not name {name}: {r.stdout}")
        text = os.path.join(tmp, "not_an_object.o")
        with open(text, "w") as f:
            f.write("not an object\n")
        r = run([sys.executable, script, readelf, text])
        expect(r.returncode == 2, f"command on a text file: status {r.returncode}")
        r = run([sys.executable, script, readelf])
        expect(r.returncode == 2, f"command without files: status {r.returncode}")

    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

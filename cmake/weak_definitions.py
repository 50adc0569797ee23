#!/usr/bin/env python3
"""Lists the weak definitions that objects (or static archives of them) make of their own and
fails when there is one. Every function and variable of the compiler has exactly one real
definition: a weak one would let a second, different definition win or lose at link time.

The compiler's own vague linkage is not such a definition: inline functions, template
instantiations, virtual tables, type descriptions and the guards of their static locals are weak
too, but always in a COMDAT section group (one copy kept per link). So the rule is exact: a
defined symbol with weak binding whose section belongs to no COMDAT group is refused.

usage: weak_definitions.py READELF FILE...
Exit status 0 when there is none, 1 when there is one (each printed), 2 when a file cannot be
read or holds no symbol table (the check would prove nothing).
"""
import re
import subprocess
import sys

FILE_LINE = re.compile(r"^File: (.*)$")
GROUP_LINE = re.compile(r"^COMDAT group section \[\s*\d+\]")
GROUP_MEMBER = re.compile(r"^\s+\[\s*(\d+)\]\s+\S")
SYMTAB_LINE = re.compile(r"^Symbol table '([^']*)'")
# Num: Value Size Type Bind Vis Ndx Name
SYMBOL = re.compile(r"^\s*\d+:\s+[0-9a-fA-F]+\s+\S+\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)(?:\s+(\S+))?\s*$")


class Unreadable(Exception):
    pass


def members(text, path):
    """Splits readelf's output into (object name, lines): one part per member of an archive,
    or the whole output for an object file."""
    parts = []
    name, lines = path, []
    for line in text.splitlines():
        m = FILE_LINE.match(line)
        if m:
            if lines:
                parts.append((name, lines))
            name, lines = m.group(1), []
        else:
            lines.append(line)
    if lines:
        parts.append((name, lines))
    return parts


def weak_in(lines):
    """(symbol, type) of the weak definitions outside COMDAT groups in one object's output, and
    whether it had a symbol table at all."""
    grouped = set()
    in_group = False
    in_symtab = False
    seen_symtab = False
    found = []
    for line in lines:
        if GROUP_LINE.match(line):
            in_group, in_symtab = True, False
            continue
        m = SYMTAB_LINE.match(line)
        if m:
            in_group, in_symtab = False, m.group(1) == ".symtab"
            seen_symtab = seen_symtab or in_symtab
            continue
        if in_group:
            g = GROUP_MEMBER.match(line)
            if g:
                grouped.add(int(g.group(1)))
            elif line.strip() and not line.strip().startswith("[Index]"):
                in_group = False
            continue
        if in_symtab:
            s = SYMBOL.match(line)
            if s is None:
                continue
            kind, bind, _vis, ndx, name = s.group(1), s.group(2), s.group(3), s.group(4), s.group(5)
            if s.group(6) is not None:   # a visibility with a note in brackets shifts the fields
                ndx, name = s.group(5), s.group(6)
            if bind != "WEAK" or not ndx.isdigit():
                continue   # not weak, or a weak reference (UND), or absolute/common
            if int(ndx) not in grouped:
                found.append((name, kind))
    return found, seen_symtab


def weak_definitions(readelf, path):
    """[(object, symbol, type)] of the weak definitions of their own in an object or archive."""
    r = subprocess.run([readelf, "-W", "--section-groups", "--syms", path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise Unreadable(f"{path}: readelf failed: {r.stderr.strip()}")
    out = []
    parts = members(r.stdout, path)
    any_symtab = False
    for name, lines in parts:
        found, seen = weak_in(lines)
        any_symtab = any_symtab or seen
        out.extend((name, sym, kind) for sym, kind in found)
    if not any_symtab:
        raise Unreadable(f"{path}: no symbol table")
    return out


def demangle(names):
    try:
        r = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
        return r.stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return names


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    readelf, files = sys.argv[1], sys.argv[2:]
    found = []
    try:
        for f in files:
            found.extend(weak_definitions(readelf, f))
    except Unreadable as e:
        print(f"weak_definitions: {e}", file=sys.stderr)
        return 2
    if not found:
        return 0
    shown = demangle([sym for _, sym, _ in found])
    for (obj, sym, kind), text in zip(found, shown):
        print(f"{obj}: weak definition of {sym} ({kind}{'' if text == sym else ', ' + text})")
    print(f"{len(found)} weak definition(s): give each its one real definition", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

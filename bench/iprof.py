#!/usr/bin/env python3
"""Turns the output of the emulator plugin bench/iprof.c into a flat profile.

    bench/iprof.py [-n N] [--files] [--translated] [--grep RE] PROFILE

Every translated block counts for the function that holds its first instruction (symbols from
nm of the file its address is mapped from; a stripped system library's internal functions show
as the exported symbol before them, marked ~; code outside any file, such as compiled Java
methods, counts as [anonymous]). Prints the N functions (default 40) that ran the most guest
instructions, with their share of the total. --translated ranks by the guest instructions the
emulator translated instead (its own work, which dominates a short run: a block costs the
emulator about as much to translate as a few thousand runs of it), --files sums by file,
--grep keeps the functions whose name matches RE (shares still of the whole).
"""
import argparse
import bisect
import collections
import re
import subprocess
import sys


def load(path):
    base = 0
    ran = collections.Counter()
    translated = collections.Counter()
    translations = 0
    maps = []
    with open(path) as f:
        for line in f:
            kind, _, rest = line.partition(' ')
            if kind == 'tb':
                addr, count, size = rest.split()
                ran[int(addr, 16)] += int(count)
                translated[int(addr, 16)] += int(size)
                translations += 1
            elif kind == 'map':
                fields = rest.split(None, 5)
                if len(fields) < 6 or not fields[5].strip().startswith('/'):
                    continue
                lo, hi = (int(x, 16) for x in fields[0].split('-'))
                maps.append((lo, hi, int(fields[2], 16), fields[5].strip()))
            elif kind == 'base':
                base = int(rest)
    maps.sort()
    return base, ran, translated, translations, maps


class Image:
    """One mapped ELF file: its load segments and its sorted function symbols."""

    def __init__(self, path):
        self.loads = []
        out = subprocess.run(['readelf', '-lW', path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if parts and parts[0] == 'LOAD':
                self.loads.append((int(parts[1], 16), int(parts[2], 16), int(parts[4], 16)))
        self.addrs = []
        self.names = []
        # the full symbol table, else (a stripped library) the dynamic one; the compiler's
        # local labels (.L...) are not functions
        for table, mark in (([], ''), (['-D'], '~')):
            out = subprocess.run(['nm', '-n', '-C', '--defined-only'] + table + [path],
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                parts = line.split(' ', 2)
                if len(parts) == 3 and parts[1] in 'tTwWi' and not parts[2].startswith('.L'):
                    self.addrs.append(int(parts[0], 16))
                    self.names.append(mark + parts[2])
            if self.addrs:
                break

    def symbol(self, offset):
        for p_offset, p_vaddr, p_filesz in self.loads:
            if p_offset <= offset < p_offset + p_filesz:
                i = bisect.bisect_right(self.addrs, p_vaddr + offset - p_offset) - 1
                return self.names[i] if i >= 0 else '?'
        return '?'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('-n', type=int, default=40)
    ap.add_argument('--files', action='store_true')
    ap.add_argument('--translated', action='store_true')
    ap.add_argument('--grep')
    ap.add_argument('profile')
    args = ap.parse_args()
    base, ran, translated, translations, maps = load(args.profile)
    weights = translated if args.translated else ran
    starts = [m[0] for m in maps]
    images = {}
    by_function = collections.Counter()
    by_file = collections.Counter()
    for addr, count in weights.items():
        host = addr + base
        i = bisect.bisect_right(starts, host) - 1
        if i >= 0 and host < maps[i][1]:
            lo, _, offset, path = maps[i]
            image = images.get(path)
            if image is None:
                image = images[path] = Image(path)
            name = image.symbol(host - lo + offset)
            short = path.rsplit('/', 1)[-1]
        else:
            name, short = '[anonymous]', '[anonymous]'
        by_function[(short, name)] += count
        by_file[short] += count
    total = sum(weights.values())
    print(f'{sum(ran.values()) / 1e6:.3f} M guest instructions run; {translations} blocks, '
          f'{sum(translated.values()) / 1e3:.1f} K instructions translated '
          f'({len(translated)} block addresses)')
    if total == 0:
        return
    rows = by_file.most_common(args.n) if args.files else by_function.most_common()
    pattern = re.compile(args.grep) if args.grep and not args.files else None
    shown = 0
    for key, count in rows:
        name = key if args.files else f'{key[0]}: {key[1]}'
        if pattern and not pattern.search(key[1]):
            continue
        print(f'{count / 1e6:10.3f} M {100.0 * count / total:6.2f} %  {name}')
        shown += 1
        if shown >= args.n:
            break


if __name__ == '__main__':
    sys.exit(main())

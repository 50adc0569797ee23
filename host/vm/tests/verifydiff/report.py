#!/usr/bin/env python3
"""Summary of differential verification runs (the files run.py --out writes), in Markdown:

    report.py [--replay "run.py --pool ... --vm ..."] FILE...

a table of the mutants of each version by group, then the mutants outside the agreeing groups
grouped by the kind of change and the two verdicts' meaning (class names, numbers and offsets
taken out of the messages), each group with its count and a few seeds to replay (with --replay,
the command to which "--version V --seeds S" is added)."""
import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import AGREE, GROUPS  # noqa: E402


def meaning(verdict):
    """The verdict without what names the mutant: classes, members, offsets and numbers."""
    v = re.sub(r'\(class: [^,]*, method: \S* signature: \S*\) ?', '', verdict)
    v = re.sub(r"'[^']*'", "'X'", v)
    v = re.sub(r'\b[mo]\d+_\d+[./][\w$/.]*', 'C', v)
    v = re.sub(r'\b\d+\b', 'N', v)
    return v.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--replay')
    ap.add_argument('--examples', type=int, default=3)
    ap.add_argument('files', nargs='+')
    a = ap.parse_args()
    rows = []
    for fn in a.files:
        with open(fn) as f:
            for line in f:
                p = line.rstrip('\n').split('\t')
                if len(p) == 7:
                    rows.append(p)
    versions = sorted({int(r[0]) for r in rows})
    table = collections.Counter((int(r[0]), r[2]) for r in rows)
    print('| group | ' + ' | '.join(str(v) for v in versions) + ' | all |')
    print('|---|' + '---|' * (len(versions) + 1))
    for g in GROUPS + ('all',):
        cells = [sum(table[(v, x)] for x in GROUPS) if g == 'all' else table[(v, g)] for v in versions]
        print('| %s | %s | %d |' % (g, ' | '.join(map(str, cells)), sum(cells)))
    print()
    odd = collections.defaultdict(list)
    for r in rows:
        if r[2] in AGREE:
            continue
        change = r[6].split()
        kind = change[2] if len(change) > 2 else '?'
        odd[(r[2], kind, meaning(r[4]), meaning(r[5]))].append(r)
    for g in GROUPS[len(AGREE):]:
        keys = sorted((k for k in odd if k[0] == g), key=lambda k: (-len(odd[k]), k))
        if not keys:
            continue
        print('### %s (%d)' % (g, sum(len(odd[k]) for k in keys)))
        print()
        for k in keys:
            rs = odd[k]
            print('- %d x %s: reference `%s`, ours `%s`' % (len(rs), k[1], k[2], k[3]))
            for r in rs[:a.examples]:
                print('  - version %s seed %s: %s' % (r[0], r[1], r[6]))
                print('    reference: `%s`; ours: `%s`' % (r[4], r[5]))
                if a.replay:
                    print('    replay: `%s --version %s --seeds %s`' % (a.replay, r[0], r[1]))
        print()
    return 0


if __name__ == '__main__':
    sys.exit(main())

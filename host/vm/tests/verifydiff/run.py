#!/usr/bin/env python3
r"""Differential verification: mutants (mutate.py) loaded, linked and initialized by the reference
Java runtime and by ours, their verdicts compared.

    run.py --pool POOL --driver DIR --java "JAVA..." --vm "[EMULATOR] VMRUN" --version V
           [--seeds "A-B ..."] [--originals [K...]] [--newer] [--batch N] [--jobs N] [--idle S]
           [--out FILE] [--keep DIR] [--expect-clean] [--explained FILE]

The mutants of the seeds at version V (mutate.py), and with --originals the classes the version
takes unchanged but for their version (all, or the K-th ones; --newer adds those that use what
only a later version allows), are written to a scratch folder a batch (N, 200 unless given) at a
time and run by VerifyDriver (DIR holds its class) in one process of the reference (given
-Xverify:all here) and one of ours (interpreted, -Djava.compiler=NONE); each prints one verdict
line per class. A process that prints nothing for S seconds (60 unless given; three times that
for ours) is stopped: the class it was at is taken as hung (or crashed, when the process died),
and the rest of the batch goes on in a new process; a class that hung after the driver had
loaded and linked it was running its initializer, and counts as accepted (a loop that the reference's compiled code runs through in a second may take the
interpreter under the emulator hours). --jobs N runs N batches at once.

Thousands by hand (the pool and the driver are built by the targets verifydiff_pool and
verifydiff_driver; report.py sums the --out files up):

    P=build/host/vm/tests/verifydiff
    host/vm/tests/verifydiff/run.py --pool $P/pool --driver $P/driver --java build/tools/hostjava \
        --vm "qemu-i386-static build/bin/vmrun" --version 52 --seeds 1-5000 --jobs 3 --out runs.tsv
    host/vm/tests/verifydiff/report.py runs.tsv

Verdicts: accepted (the class initialized, or its own code ran and threw), VerifyError, another
error's class, crash, hang. A mutant falls into one of these groups:
  agree-accepted, agree-refused      both accepted; both VerifyError
  agree-other                        both the same other error (ClassFormatError, ...)
  refused-differently                both refused, by different error classes
  explained                          a difference named in the --explained file
  ours-accepts                       ours accepted what the reference refused
  ours-refuses                       ours refused what the reference accepted
  ours-fails                         ours crashed or hung
  reference-fails                    the reference crashed or hung where ours did not

Prints each mutant outside the agreeing groups with its seed, what was changed, both verdicts
and the command that replays it, then a table of counts and "P passed, F failed", where the
failed are those whose verdicts differ (refused-differently is listed, not failed, and so is a
mutant named in the --explained file whose reference verdict is the error named there); --out FILE
appends one tab-separated line per mutant (version, seed, group, class, reference verdict, our
verdict, change) and --keep DIR keeps the class files of each mutant outside the agreeing groups.
Exits 1 when any failed and --expect-clean is given.
"""
import argparse
import concurrent.futures
import os
import queue
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutate  # noqa: E402

AGREE = ('agree-accepted', 'agree-refused', 'agree-other')
# both refused the class, by different error classes: the verdicts agree, the difference is
# listed; explained: a difference named in the --explained file, for a reason outside verification
LISTED = ('refused-differently', 'explained')
GROUPS = AGREE + LISTED + ('ours-accepts', 'ours-refuses', 'ours-fails', 'reference-fails')


def run_process(argv, cwd, idle):
    """Runs argv; returns (its standard output, its status, whether it was stopped for going
    idle seconds without printing a line)."""
    p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    lines = queue.Queue()

    def reader():
        for line in p.stdout:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=reader, daemon=True).start()
    out = []
    hung = False
    while True:
        try:
            line = lines.get(timeout=idle)
        except queue.Empty:
            hung = True
            os.killpg(p.pid, signal.SIGKILL)     # the runtime and whatever it started
            break
        if line is None:
            break
        out.append(line)
    rc = p.wait()
    while not lines.empty():
        line = lines.get()
        if line is not None:
            out.append(line)
    return b''.join(out), rc, hung


def run_driver(cmd, cp, names, work, idle, tag):
    """Verdicts of names (class -> verdict text) by one runtime; a process that stops early is
    started again after the class it stopped at."""
    verdicts = {}
    todo = list(names)
    round_ = 0
    while todo:
        round_ += 1
        lst = os.path.join(work, '%s.%d.list' % (tag, round_))
        with open(lst, 'w') as f:
            f.write('\n'.join(todo) + '\n')
        out, rc, hung = run_process(cmd + ['-cp', cp, 'VerifyDriver', lst], work, idle)
        loaded = set()
        for line in out.decode('utf-8', 'replace').splitlines():
            parts = line.split(' ', 2)
            if len(parts) == 2 and parts[0] == 'L':
                loaded.add(parts[1])
            if len(parts) >= 3 and parts[0] == 'V' and parts[1] in todo and parts[1] not in verdicts:
                verdicts[parts[1]] = parts[2]
        rest = [n for n in todo if n not in verdicts]
        if not rest:
            break
        if hung and rest[0] in loaded:
            # loaded and linked (verified): its initializer was running
            verdicts[rest[0]] = 'RAN HANG in its initializer'
        else:
            verdicts[rest[0]] = 'HANG' if hung else 'CRASH status %s' % rc
        todo = rest[1:]
    return verdicts


def kind(verdict):
    if verdict == 'OK' or verdict.startswith('RAN '):
        return 'accepted'
    if verdict.startswith('HANG') or verdict.startswith('CRASH'):
        return 'fails'
    return verdict.split(' ', 1)[0]


def group(ref, ours):
    r, o = kind(ref), kind(ours)
    if o == 'fails':
        # a class whose initializer loops (or exits) on both sides was accepted by both
        return 'agree-accepted' if r == 'fails' and ref.split()[0] == ours.split()[0] else 'ours-fails'
    if r == 'fails':
        return 'agree-accepted' if o == 'accepted' and ref == 'HANG' else 'reference-fails'
    if r == o:
        return {'accepted': 'agree-accepted', 'java.lang.VerifyError': 'agree-refused'}.get(r, 'agree-other')
    if o == 'accepted':
        return 'ours-accepts'
    if r == 'accepted':
        return 'ours-refuses'
    return 'refused-differently'


def run_batch(args, progs, version, items):
    """Runs one batch of items (('m', seed) for a mutant, ('o', k) for an original); returns a
    row for each: (version, seed or o<k>, group, class, reference verdict, ours, change)."""
    work = tempfile.mkdtemp(prefix='verifydiff.', dir=args.tmp)
    try:
        classes = os.path.join(work, 'classes')
        os.makedirs(classes)
        names, what = [], {}
        for how, s in items:
            if how == 'o':
                name, desc = mutate.write_original(progs, classes, version, s, args.newer)
            else:
                name, desc = mutate.write_mutant(progs, classes, version, s)
            names.append(name)
            what[name] = ('o%d' % s if how == 'o' else str(s), desc)
        cp = args.driver + os.pathsep + classes
        ref = run_driver(shlex.split(args.java) + ['-Xverify:all'], cp, names, work,
                         args.idle, 'ref')
        ours = run_driver(shlex.split(args.vm) + ['-Djava.compiler=NONE'], cp, names, work,
                          args.idle * 3, 'vm')
        rows = []
        for n in names:
            g = group(ref[n], ours[n])
            key = (version, what[n][0])
            if g not in AGREE and key in args.explained and ref[n].startswith(args.explained[key] + ' '):
                g = 'explained'
            rows.append((version, what[n][0], g, n, ref[n], ours[n], what[n][1]))
            if g not in AGREE and args.keep:
                pkg = n.split('.', 1)[0]
                dest = os.path.join(args.keep, pkg)
                if not os.path.exists(dest):
                    shutil.copytree(os.path.join(classes, pkg), dest)
        return rows
    finally:
        shutil.rmtree(work, ignore_errors=True)


def read_explained(path):
    """The --explained file: lines "VERSION SEED ERROR-CLASS why...", # comments; a mutant named
    there whose reference verdict is that error is grouped explained."""
    out = {}
    if path:
        with open(path) as f:
            for line in f:
                p = line.split('#', 1)[0].split()
                if len(p) >= 3:
                    out[(int(p[0]), p[1])] = p[2]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--pool', required=True)
    ap.add_argument('--driver', required=True)
    ap.add_argument('--java', required=True)
    ap.add_argument('--vm', required=True)
    ap.add_argument('--version', type=int, required=True, choices=mutate.VERSIONS)
    ap.add_argument('--seeds', default='')
    ap.add_argument('--originals', nargs='?', const='all')
    ap.add_argument('--newer', action='store_true')
    ap.add_argument('--batch', type=int, default=200)
    ap.add_argument('--jobs', type=int, default=1)
    ap.add_argument('--idle', type=int, default=60)
    ap.add_argument('--out')
    ap.add_argument('--keep')
    ap.add_argument('--tmp', default=os.environ.get('TMPDIR', '/tmp'))
    ap.add_argument('--expect-clean', action='store_true')
    ap.add_argument('--explained')
    args = ap.parse_args()
    args.driver = os.path.abspath(args.driver)
    args.explained = read_explained(args.explained)
    progs = mutate.load_pool(args.pool)
    items = []
    if args.originals:
        ks = range(len(mutate.originals(progs, args.version, args.newer))) \
            if args.originals == 'all' else mutate.seeds_of([args.originals])
        items += [('o', k) for k in ks]
    items += [('m', s) for s in mutate.seeds_of([args.seeds])]
    batches = [items[i:i + args.batch] for i in range(0, len(items), args.batch)]
    counts = dict.fromkeys(GROUPS, 0)
    here = os.path.dirname(os.path.abspath(__file__))
    replay = '%s/run.py --pool %s --driver %s --java %s --vm %s --version %d' % (
        here, args.pool, args.driver, shlex.quote(args.java), shlex.quote(args.vm), args.version)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as ex:
        futures = [ex.submit(run_batch, args, progs, args.version, b) for b in batches]
        for fut in futures:
            rows = fut.result()
            for version, seed, g, name, ref, ours, desc in rows:
                counts[g] += 1
                if g not in AGREE:
                    print('%s: version %d %s: %s' % (
                        g, version, 'original %s' % seed[1:] if seed[0] == 'o' else 'seed ' + seed, desc))
                    print('    reference: %s' % ref)
                    print('    ours:      %s' % ours)
                    print('    replay: %s %s' % (replay, '--originals %s%s' % (
                        seed[1:], ' --newer' if args.newer else '') if seed[0] == 'o' else '--seeds ' + seed))
            if args.out:
                with open(args.out, 'a') as f:
                    for row in rows:
                        f.write('\t'.join(map(str, row)) + '\n')
            sys.stdout.flush()
    total = sum(counts.values())
    print('version %d: %d classes' % (args.version, total))
    for g in GROUPS:
        print('  %-20s %d' % (g, counts[g]))
    bad = total - sum(counts[g] for g in AGREE + LISTED)
    print('%d passed, %d failed' % (total - bad, bad))
    return 1 if bad and args.expect_clean else 0


if __name__ == '__main__':
    sys.exit(main())

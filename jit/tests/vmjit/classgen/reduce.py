#!/usr/bin/env python3
"""Cuts a failing generated program down to one method and as few of its lines as still fail.

    reduce.py SEED METHOD "VMRUN" OPTIONS THRESHOLD OUT.j [TRANSFER]

SEED's program (gen_classes.py) is written to a scratch folder; the driver is cut to the calls of
METHOD (m<k>), then lines of METHOD are removed, larger runs first, while the program still
assembles, the host's Java (java on the PATH, or HOST_JAVA) still verifies and runs it, and the
run under VMRUN (an emulator may lead: "qemu-i386-static build/bin/vmrun_g") with LUMORA_COMPILEOPT
OPTIONS ("-" leaves it unset) at VARDEN_MIXED_MODE_THRESHOLD THRESHOLD (and
VARDEN_TRANSFER_THRESHOLD TRANSFER) still fails the same way as at first against the
interpreted run: the same signal or hang, the same assertion text, or a different output. The
classes of the reduced program are written together into OUT.j (one Jasmin file per class,
separated by lines ";; ---- file NAME.j"), with a header naming how it fails.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import gen_classes  # noqa: E402


def run(cmd, env=None, timeout=120):
    try:
        p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        return p.returncode, p.stdout.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired:
        return 124, ''


class Case:
    def __init__(self, seed, method, vm, options, threshold, transfer):
        self.seed, self.method = seed, method
        self.vm, self.options, self.threshold, self.transfer = vm.split(), options, threshold, transfer
        self.tmp = tempfile.mkdtemp(prefix='cgreduce.')
        self.java = os.environ.get('HOST_JAVA', 'java')
        os.makedirs(os.path.join(self.tmp, 'rt'))
        run(['javac', '-nowarn', '--release', '8', '-d', os.path.join(self.tmp, 'rt'),
             os.path.join(HERE, 'Rt.java')])
        self.n = 0
        self.want = None

    def symptom(self, files):
        """How the program of files fails (None when it does not, or is not a valid program)."""
        self.n += 1
        d = os.path.join(self.tmp, 'c%d' % self.n)
        os.makedirs(os.path.join(d, 'cg'))
        for name, text in files.items():
            with open(os.path.join(d, name + '.j'), 'w') as f:
                f.write(text)
        rc, out = run(['jasmin', '-d', d] + [os.path.join(d, n + '.j') for n in files])
        if rc != 0 or 'rror' in out:
            return None
        cp = d + ':' + os.path.join(self.tmp, 'rt')
        main = 'cg.C%d' % self.seed
        rc, interp = run(self.vm + ['-Djava.compiler=NONE', '-cp', cp, main])
        if rc != 0:
            return None
        env = dict(os.environ, VARDEN_MIXED_MODE_THRESHOLD=str(self.threshold))
        env.pop('LUMORA_COMPILEOPT', None)
        if self.options != '-':
            env['LUMORA_COMPILEOPT'] = self.options
        if self.transfer:
            env['VARDEN_TRANSFER_THRESHOLD'] = str(self.transfer)
        rc, comp = run(self.vm + ['-cp', cp, main], env=env, timeout=60)
        if comp == interp and rc == 0:
            return None
        if rc == 124:
            what = 'hang'
        elif re.search(r'[Aa]ssert[^\n]*', comp):
            what = 'assertion: ' + re.sub(r'0x[0-9a-f]+', '0x', re.search(r'[Aa]ssert[^\n]*', comp).group(0))[:300]
        elif rc >= 128 or 'signal' in comp:
            what = 'signal %d' % rc
        else:
            what = 'different output'
        # (the host's verifier and output last, for a candidate that still fails: the costliest)
        if self.want is not None and what != self.want:
            return what
        rc, ref = run([self.java, '-cp', cp, main])
        if rc != 0 or 'VerifyError' in ref or 'ClassFormatError' in ref or ref != interp:
            return None
        return what


def cut_driver(text, method):
    """The class text with the driver's calls of other methods (blocks D<n>a: .. D<n>n:) left out."""
    out, block = [], None
    for l in text.split('\n'):
        if re.match(r'^D\d+a:$', l):
            block = [l]
            continue
        if block is not None:
            block.append(l)
            if re.match(r'^D\d+n:$', l):
                if any(('/%s(' % method) in x for x in block):
                    out += block
                block = None
            continue
        m = re.match(r'^\.catch .* from D(\d+)a ', l)
        if m and ('D%sa:' % m.group(1)) not in out:
            continue
        out.append(l)
    return '\n'.join(out)


def split_method(text, name):
    """(before, body lines, after) of the method name in a class's text."""
    lines = text.split('\n')
    start = next(i for i, l in enumerate(lines) if l.startswith('.method') and (' %s(' % name) in l)
    end = next(i for i in range(start, len(lines)) if lines[i] == '.end method')
    return lines[:start + 3], lines[start + 3:end], lines[end:]


def main(argv):
    if len(argv) < 7:
        sys.stderr.write(__doc__)
        return 2
    seed, method, vm, options, threshold, out = int(argv[1]), argv[2], argv[3], argv[4], int(argv[5]), argv[6]
    transfer = int(argv[7]) if len(argv) > 7 else 0
    p = gen_classes.generate(seed, int(os.environ.get('METHODS', '6')))
    files = p.classes()
    case = Case(seed, method, vm, options, threshold, transfer)
    want = case.symptom(files)
    case.want = want
    print('whole program:', want)
    if want is None:
        return 1
    # the driver: only the calls of the method
    trial = dict(files)
    trial[p.C] = cut_driver(files[p.C], method)
    if case.symptom(trial) == want:
        files = trial
    owner = p.R if any(m.name == method and not m.static for m in p.methods) else p.C
    # other test methods go
    for m in p.methods:
        if m.name == method:
            continue
        cls = p.R if not m.static else p.C
        t = files[cls]
        a, b, z = split_method(t, m.name)
        trial = dict(files)
        trial[cls] = '\n'.join(a[:-3] + z[1:])
        if case.symptom(trial) == want:
            files = trial
    # then lines of the method, larger runs first
    before, body, after = split_method(files[owner], method)
    size = max(1, len(body) // 2)
    while size >= 1:
        i = 0
        while i < len(body):
            cand = body[:i] + body[i + size:]
            trial = dict(files)
            trial[owner] = '\n'.join(before + cand + after)
            if case.symptom(trial) == want:
                body = cand
                files = trial
                print('  %d lines left' % len(body), flush=True)
            else:
                i += size
        size //= 2
    with open(out, 'w') as f:
        f.write(';; generated program seed %d, method %s, reduced; run on %s with LUMORA_COMPILEOPT=%s '
                'VARDEN_MIXED_MODE_THRESHOLD=%d%s: %s\n' % (seed, method, vm, options, threshold,
                                                          ' VARDEN_TRANSFER_THRESHOLD=%d' % transfer if transfer else '', want))
        f.write(';; assemble: split at the ";; ---- file" lines, jasmin each, with Rt.java of the generator\n')
        for name, text in files.items():
            f.write(';; ---- file %s.j\n%s\n' % (name, text))
    print('reduced to %d lines of %s: %s -> %s (%d runs)' % (len(body), method, want, out, case.n))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

#!/usr/bin/env bash
# Measures what scripts/test.sh costs, by phase and by entry, on a fresh clone with an empty
# compiler cache, on the processors given (two by default, as a small CI machine has them):
# the wall time and the processor time (user + system, the children's included) of setup,
# configure, the build (and within it each target: release, debug, test programs, Java) and the
# tests (each ctest entry, summed by label). The processor times hold when the machine is busy
# with other work; the wall times do not.
#
#   scripts/measure_suite.sh [-c CPUS] [-j JOBS] [-r REV] [-o DIR] [-k] [-- CTEST_ARGS...]
#     -c CPUS   processors for taskset (default 0,1); "all" runs without taskset
#     -j JOBS   build and ctest jobs (default: what scripts/test.sh chooses for that many)
#     -r REV    the revision of this repository to clone (default HEAD: commit first)
#     -o DIR    where the clone, its compiler cache and the results go (default a new
#               folder under /tmp); kept afterwards
#     -k        keep the machine's compiler cache (CCACHE_DIR as set) instead of an empty one
#     CTEST_ARGS  given to ctest after the options of scripts/test.sh (e.g. -L tier1)
#
# Results in DIR: phases.tsv (phase, wall s, processor s), build.tsv (each compile, link and
# custom command: kind, target, output, wall, user, sys), tests.tsv (each entry: name, status,
# wall, user, sys, labels), report.txt (the tables: phases, build by group, tests by label, the
# costliest entries), costs.txt (the entries of 5 processor-seconds or more, for
# tests/schedule/costs.txt). scripts/measure_suite.sh --report DIR prints report.txt again from the
# files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

report() {
    python3 - "$1" <<'PY'
import collections, sys, os
d = sys.argv[1]
def rows(name):
    p = os.path.join(d, name)
    if not os.path.exists(p):
        return []
    with open(p) as f:
        return [l.rstrip("\n").split("\t") for l in f if l.strip()]
out = []
def table(title, head, body):
    out.append(title)
    w = [max(len(str(r[i])) for r in [head] + body) for i in range(len(head))]
    for r in [head] + body:
        out.append("  ".join(str(c).rjust(w[i]) if i else str(c).ljust(w[i]) for i, c in enumerate(r)))
    out.append("")
m = lambda s: "%.1f" % (s / 60.0)
ph = rows("phases.tsv")
table("Phases (minutes)", ["phase", "wall", "cpu"],
      [[p, m(float(w)), m(float(c))] for p, w, c in ph])
def group(target):
    if target.endswith("_g") or "_g_" in target:
        return "debug"
    if target.startswith(("gtest", "gmock")):
        return "googletest"
    return "other"
b = rows("build.tsv")
if b:
    tgt_kind = collections.defaultdict(lambda: [0, 0.0])
    by_group = collections.defaultdict(lambda: [0, 0.0])
    by_target = collections.defaultdict(float)
    tests_targets = set()
    for kind, target, output, wall, user, sys_ in b:
        cpu = float(user) + float(sys_)
        by_target[target] += cpu
    # a target is a test program when the build lists its cases after the link (a gtest: a
    # custom command of the target without an output of its own) or its name says so
    for kind, target, output, wall, user, sys_ in b:
        if kind == "custom" and output == "":
            tests_targets.add(target)
    for kind, target, output, wall, user, sys_ in b:
        cpu = float(user) + float(sys_)
        if kind == "custom":
            g = "custom (javac, jasmin, generators, gtest listing)"
        elif target in tests_targets or "test" in target.lower():
            g = "test programs"
        else:
            g = group(target) if group(target) != "other" else "release"
        by_group[g][0] += 1
        by_group[g][1] += cpu
        tgt_kind[(g, kind)][0] += 1
        tgt_kind[(g, kind)][1] += cpu
    table("Build by group (processor minutes)", ["group", "commands", "cpu"],
          [[g, n, m(c)] for g, (n, c) in sorted(by_group.items(), key=lambda x: -x[1][1])])
    table("Build by group and kind", ["group", "kind", "commands", "cpu"],
          [[g, k, n, m(c)] for (g, k), (n, c) in sorted(tgt_kind.items(), key=lambda x: -x[1][1])])
    top = sorted(by_target.items(), key=lambda x: -x[1])[:25]
    table("Costliest targets (processor seconds)", ["target", "cpu"], [[t, "%.0f" % c] for t, c in top])
t = rows("tests.tsv")
if t:
    by_label = collections.defaultdict(lambda: [0, 0.0, 0.0])
    total = [0, 0.0, 0.0]
    for name, status, wall, user, sys_, labels in t:
        cpu = float(user) + float(sys_)
        total[0] += 1; total[1] += cpu; total[2] += float(wall)
        for l in (labels.split(";") if labels else ["(none)"]):
            by_label[l][0] += 1; by_label[l][1] += cpu; by_label[l][2] += float(wall)
    table("Tests by label (processor minutes; an entry counts under each of its labels)",
          ["label", "entries", "cpu", "wall sum"],
          [["(all)", total[0], m(total[1]), m(total[2])]] +
          [[l, n, m(c), m(w)] for l, (n, c, w) in sorted(by_label.items(), key=lambda x: -x[1][1])])
    top = sorted(t, key=lambda r: -(float(r[3]) + float(r[4])))[:60]
    table("Costliest entries (seconds)", ["entry", "cpu", "wall", "labels"],
          [[r[0], "%.0f" % (float(r[3]) + float(r[4])), "%.0f" % float(r[2]), r[5]] for r in top])
    # the table of tests/schedule: every entry of 5 processor-seconds or more
    with open(os.path.join(d, "costs.txt"), "w") as f:
        f.write("# Processor seconds of the entries of 5 s or more (user + system, the children's\n"
                "# included), measured by scripts/measure_suite.sh.\n")
        for r in sorted(t, key=lambda r: (-(float(r[3]) + float(r[4])), r[0])):
            c = float(r[3]) + float(r[4])
            if c >= 5:
                f.write("%s %d\n" % (r[0], round(c)))
    bad = [r for r in t if r[1] != "0"]
    if bad:
        table("Entries whose command ended with another status than 0 (an expected failure "
              "or a failure)", ["entry", "status"], [[r[0], r[1]] for r in bad])
text = "\n".join(out)
with open(os.path.join(d, "report.txt"), "w") as f:
    f.write(text + "\n")
print(text)
PY
}

if [ "${1:-}" = "--report" ]; then
    report "$2"
    exit 0
fi

cpus=0,1 jobs= rev=HEAD out= keep_cache=0
while getopts "c:j:r:o:k" opt; do
    case $opt in
        c) cpus=$OPTARG ;;
        j) jobs=$OPTARG ;;
        r) rev=$OPTARG ;;
        o) out=$OPTARG ;;
        k) keep_cache=1 ;;
        *) sed -n '2,25p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
out=${out:-$(mktemp -d /tmp/measure_suite.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
src=$out/src
tools=$out/tools
mkdir -p "$tools"

pin=()
ncpu=$(nproc)
if [ "$cpus" != all ]; then
    pin=(taskset -c "$cpus")
    ncpu=$(taskset -c "$cpus" nproc)
fi
# the same choice as scripts/test.sh
jobs=${jobs:-$((ncpu > 4 ? ncpu / 2 : ncpu))}

# cpuwrap LOG NAME COMMAND...: runs COMMAND, then appends NAME, its exit status, wall seconds and
# the user and system seconds of it and every child it waited for; exits as COMMAND did.
cat > "$tools/cpuwrap.c" <<'C'
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
int main(int argc, char **argv) {
    if (argc < 4) return 127;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        perror(argv[3]);
        _exit(127);
    }
    int st = 0;
    struct rusage ru;
    while (wait4(pid, &st, 0, &ru) < 0) {}
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double wall = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    int code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    char line[8192];
    int n = snprintf(line, sizeof line, "%s\t%d\t%.3f\t%.3f\t%.3f\n", argv[2], code, wall,
                     ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6,
                     ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6);
    int fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) { if (write(fd, line, n) < 0) {} close(fd); }
    if (WIFSIGNALED(st)) { signal(WTERMSIG(st), SIG_DFL); raise(WTERMSIG(st)); }
    return code;
}
C
cc -O2 -o "$tools/cpuwrap" "$tools/cpuwrap.c"

# The build's commands, each through cpuwrap (named kind, target, output).
cat > "$tools/rulewrap" <<SH
#!/bin/sh
kind=\$1 target=\$2 output=\$3
shift 3
exec "$tools/cpuwrap" "$out/build.raw" "\$kind	\$target	\${output##*/}" "\$@"
SH
chmod +x "$tools/rulewrap"
cat > "$tools/launch.cmake" <<CM
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "$tools/rulewrap compile <TARGET_NAME> <OBJECT>")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "$tools/rulewrap link <TARGET_NAME> <TARGET>")
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "$tools/rulewrap custom <TARGET_NAME> \\"<OUTPUT>\\"")
CM

: > "$out/phases.tsv"
: > "$out/build.raw"
: > "$out/tests.raw"
phase() { # phase NAME COMMAND...: one row of phases.tsv
    local name=$1
    shift
    "$tools/cpuwrap" "$out/phases.raw" "$name" "$@"
    tail -n 1 "$out/phases.raw" | awk -F'\t' '{ printf "%s\t%s\t%.3f\n", $1, $3, $4 + $5 }' >> "$out/phases.tsv"
}

rm -rf "$src"
git clone -q --no-hardlinks "$here" "$src"
git -C "$src" checkout -q "$rev"
echo "measure_suite: $(git -C "$src" log -1 --format='%h %s' | cut -c1-100) in $out; processors $cpus, jobs $jobs; load $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/about.txt"

# (the environment and options of scripts/test.sh: keep the two in step)
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
if [ "$keep_cache" = 0 ]; then
    export CCACHE_DIR=$out/ccache
    rm -rf "$CCACHE_DIR"
fi
cd "$src"
t0=$(date +%s)
phase setup "${pin[@]}" bash scripts/setup.sh
phase configure "${pin[@]}" cmake -S . -B build -G "Unix Makefiles" -DVEXA_TEST_PCH=ON \
    -DCMAKE_PROJECT_INCLUDE="$tools/launch.cmake" >/dev/null
phase build "${pin[@]}" cmake --build build -j"$jobs" > "$out/build.log" 2>&1

# Each ctest entry's command through cpuwrap: the entry files CMake wrote, and the ones the build
# wrote for the gtest programs.
python3 - "$src/build" "$tools/cpuwrap" "$out/tests.raw" <<'PY'
import os, re, sys
root, wrap, log = sys.argv[1:]
pat = re.compile(r'^(add_test\((\[(=*)\[.*?\]\3\]|"(?:[^"\\]|\\.)*"|\S+)\s)', re.M)
for d, _, files in os.walk(root):
    for f in files:
        if f == "CTestTestfile.cmake" or f.endswith("_entries.cmake"):
            p = os.path.join(d, f)
            text = open(p).read()
            new = pat.sub(lambda mo: mo.group(1) + '"%s" "%s" %s ' % (wrap, log, mo.group(2)), text)
            if new != text:
                open(p, "w").write(new)
PY
ctest --test-dir build --show-only=json-v1 > "$out/tests.json"
set +e
phase tests "${pin[@]}" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300 "$@" > "$out/ctest.log" 2>&1
rc=$?
set -e
t1=$(date +%s)
printf 'total\t%s\t%s\n' "$((t1 - t0))" "$(awk -F'\t' '{ s += $3 } END { print s }' "$out/phases.tsv")" >> "$out/phases.tsv"
tail -n 3 "$out/ctest.log"

python3 - "$out" <<'PY'
import json, os, sys
d = sys.argv[1]
labels = {}
for t in json.load(open(os.path.join(d, "tests.json")))["tests"]:
    for p in t.get("properties", []):
        if p["name"] == "LABELS":
            labels[t["name"]] = ";".join(p["value"])
with open(os.path.join(d, "tests.tsv"), "w") as f:
    for l in open(os.path.join(d, "tests.raw")):
        name, rest = l.rstrip("\n").split("\t", 1)
        f.write("%s\t%s\t%s\n" % (name, rest, labels.get(name, "")))
with open(os.path.join(d, "build.tsv"), "w") as f:
    for l in open(os.path.join(d, "build.raw")):
        kind, target, output, status, wall, user, sys_ = l.rstrip("\n").split("\t")
        f.write("\t".join([kind, target, output, wall, user, sys_]) + "\n")
PY
report "$out"
exit $rc

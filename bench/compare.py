#!/usr/bin/env python3
"""Compares whole runs and listings of N trivial tests: this library (through its console host),
GoogleTest, doctest, Catch2 and the replay floor, and the compile time of 100 trivial tests.

Every figure is the median of --runs measured rounds after one warm-up round; in a round each
contender runs once, in an order that rotates from round to round, so that a noisy stretch of
the machine hits every contender alike. Ratios are taken between medians of the same rounds.

    compare.py --build BUILD [--sizes N...] [--runs R] [--report FILE] [--no-compile]
               [--table-sizes N...] [--selections S] [--figures DATA.json]

Beside the generated suites it measures the table-driven modules (suites of 1,000 sharing one
body, up to a million tests): their runs, listings and bare sessions, and what selecting one
case costs: a session of S "test.run" lines of one case each, against the bare session.
"""

import json

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class Contender:
    def __init__(self, name, argv, sink, size, kind):
        self.name = name  # who runs
        self.argv = argv
        self.sink = sink  # "null" or "file"
        self.size = size
        self.kind = kind  # "run" or "list"
        self.seconds = []
        self.peak_kib = []

    def key(self):
        return (self.kind, self.size, self.sink, self.name)


def spawn_measured(argv, sink_path):
    """Runs argv with standard output on sink_path; returns (wall seconds, peak RSS KiB, status).

    A small helper starts the command and times it: a child started straight from Python
    would report Python's own memory as its peak."""
    result = subprocess.run([MEASURE, sink_path] + argv, stdout=subprocess.PIPE, check=True)
    nanoseconds, peak, status = result.stdout.split()
    return int(nanoseconds) / 1e9, int(peak), int(status)


def record(argv, text_path, sizes_path):
    """Runs argv under strace; keeps its standard output and the size of each write to it."""
    trace = text_path + ".strace"
    with open(text_path, "wb") as out:
        subprocess.run(["strace", "-f", "-qq", "-s", "0", "-e", "trace=write", "-e",
                        "signal=none", "-o", trace] + argv, stdout=out, stderr=subprocess.DEVNULL,
                       check=False)
    sizes = array("I")
    pattern = re.compile(r"write\(1, .*\)\s+= (\d+)$")
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = pattern.search(line.rstrip())
            if match:
                sizes.append(int(match.group(1)))
    os.remove(trace)
    with open(sizes_path, "wb") as out:
        sizes.tofile(out)
    return len(sizes), os.path.getsize(text_path)


def median(values):
    return statistics.median(values) if values else float("nan")


def measure(contenders, runs, workdir):
    null = os.devnull
    files = {}
    for rounds in range(runs + 1):
        shift = rounds % len(contenders)
        for contender in contenders[shift:] + contenders[:shift]:
            sink = null if contender.sink == "null" else files.setdefault(
                contender.key(), os.path.join(workdir, "sink-%d.out" % len(files)))
            seconds, peak, status = spawn_measured(contender.argv, sink)
            # Catch2 2.x ends a listing with the number of tests listed as its status.
            if status != 0 and not (contender.kind == "list" and contender.name == "catch2"):
                sys.exit("%s exited with %d: %s" % (contender.name, status, " ".join(contender.argv)))
            if rounds > 0:  # round 0 warms caches up
                contender.seconds.append(seconds)
                contender.peak_kib.append(peak)
        print("round %d of %d done" % (rounds, runs), file=sys.stderr)


def compile_times(runs, compiler):
    sources = os.path.join(args.build, "bench", "generated", "compile100")
    includes = ["-I" + os.path.join(ROOT, "include"), "-I" + os.path.join(ROOT, "vaziduze", "include")]
    names = ["quorun", "gtest", "doctest", "catch2", "quorun_declared", "doctest_eq", "string_floor"]
    times = {name: [] for name in names}
    for rounds in range(runs + 1):
        turn = rounds % len(names)
        for name in names[turn:] + names[:turn]:
            argv = [compiler, "-std=c++17", "-O0", "-c", os.path.join(sources, name + ".cpp"),
                    "-o", os.devnull] + includes
            start = time.perf_counter()
            subprocess.run(argv, check=True)
            if rounds > 0:
                times[name].append(time.perf_counter() - start)
    return {name: median(values) for name, values in times.items()}


def binary(*parts):
    path = os.path.join(args.build, *parts)
    if parts[-1].split("_")[1:2] and parts[-1].split("_")[1] in ("gtest", "doctest", "catch2") \
            and parts[-1].split("_")[1] not in wanted:
        return path  # not measured in this comparison
    if not os.path.exists(path):
        sys.exit("missing %s: build with -DQUORUN_BUILD_BENCH=ON first" % path)
    return path


def host_in(build):
    """The console host of a build: host/quorun/quorun, or host/quorun in builds before the split."""
    for parts in (("host", "quorun", "quorun"), ("host", "quorun")):
        candidate = os.path.join(build, *parts)
        if os.path.isfile(candidate):
            return candidate
    return None


def host():
    return host_in(args.build) or binary("bench", "quorun_bench_host")


parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("--build", required=True)
parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 10000, 100000])
parser.add_argument("--runs", type=int, default=7)
parser.add_argument("--report", default=None)
parser.add_argument("--no-compile", action="store_true")
parser.add_argument("--baseline", default=None,
                    help="another build of this library (bench enabled) to measure as 'before'")
parser.add_argument("--table-sizes", type=int, nargs="*", default=None,
                    help="sizes of the table-driven modules to measure (default: every one built)")
parser.add_argument("--selections", type=int, default=40,
                    help="test.run lines of one case each in a selection session")
parser.add_argument("--figures", default=None, help="write the medians as JSON for plot.py")
parser.add_argument("--only", default=None, help="comma-separated contenders (quorun,junit,brief,json,tap,gtest,doctest,catch2,floor,before,bare)")
args = parser.parse_args()
args.build = os.path.abspath(args.build)

workdir = tempfile.mkdtemp(prefix="quorun-bench-", dir=os.path.join(args.build, "bench"))
quorun = host()
replay = binary("bench", "quorun_replay")
MEASURE = binary("bench", "quorun_measure")
wanted = set((args.only or "quorun,junit,brief,json,tap,gtest,doctest,catch2,floor,before,bare").split(","))
if args.baseline is None:
    wanted.discard("before")


def baseline_host():
    base = os.path.abspath(args.baseline)
    return host_in(base) or os.path.join(base, "bench", "quorun_bench_host")


def baseline_argv(size, line):
    base = os.path.abspath(args.baseline)
    return [baseline_host(), "--module", os.path.join(base, "bench", "libbench_module_%d.so" % size), line]


def table_module(size):
    return os.path.join(args.build, "bench", "libbench_table_%d.so" % size)


def selection_lines(size):
    """S console lines, each running the tree's last case alone."""
    suites = (size + 999) // 1000
    return ["test.run Suite%04d.Test%07d" % (suites, size)] * args.selections


contenders = []
notes = []
largest = max(args.sizes)
for size in args.sizes:
    module = binary("bench", "libbench_module_%d.so" % size)
    run_argv = [quorun, "--module", module, "test.run"]
    list_argv = [quorun, "--module", module, "test.list"]
    text, sizes = os.path.join(workdir, "run-%d.txt" % size), os.path.join(workdir, "run-%d.sizes" % size)
    writes, count = record(run_argv, text, sizes)
    notes.append("N=%d: a run writes %d bytes in %d write calls" % (size, count, writes))
    with open(text, "rb") as recorded:
        tail = recorded.read()[-400:]
    if (b"    %d test(s) were run." % size) not in tail or b"    0 test(s) failed." not in tail:
        sys.exit("the recorded run of %d tests did not pass them all:\n%s" % (size, tail.decode(errors="replace")))
    for sink in ("null", "file"):
        candidates = [
            ("quorun", run_argv),
            # The same run writing its JUnit report to a file beside the trace.
            ("junit", [quorun, "--module", module, "--junit", os.path.join(workdir, "report-%d.xml" % size),
                       "test.run"]),
            # The same run as a person or a tool sees it: passed cases left out, the events as
            # JSON Lines or the cases as TAP in a file beside the trace.
            ("brief", [quorun, "--module", module, "--brief", "test.run"]),
            ("json", [quorun, "--module", module, "--json", os.path.join(workdir, "events-%d.jsonl" % size),
                      "test.run"]),
            ("tap", [quorun, "--module", module, "--tap", os.path.join(workdir, "cases-%d.tap" % size),
                     "test.run"]),
            ("before", baseline_argv(size, "test.run") if args.baseline else None),
            ("gtest", [binary("bench", "bench_gtest_%d" % size)]),
            ("doctest", [binary("bench", "bench_doctest_%d" % size)]),
            ("catch2", [binary("bench", "bench_catch2_%d" % size)]),
            ("floor", [replay, text, sizes]),
        ]
        contenders += [Contender(name, argv, sink, size, "run") for name, argv in candidates if name in wanted]
    if "bare" in wanted and "before" in wanted:
        contenders.append(Contender("before", baseline_argv(size, "exit"), "null", size, "bare"))
    if "bare" in wanted:
        # Loading the module, installing its tests and destroying them, with nothing listed or
        # run: work every run and listing does beside its output, which the floor leaves out.
        contenders.append(Contender("bare", [quorun, "--module", module, "exit"], "null", size, "run"))
    if size == largest:
        ltext, lsizes = os.path.join(workdir, "list-%d.txt" % size), os.path.join(workdir, "list-%d.sizes" % size)
        writes, count = record(list_argv, ltext, lsizes)
        notes.append("N=%d: a listing writes %d bytes in %d write calls" % (size, count, writes))
        for sink in ("null", "file"):
            candidates = [
                ("quorun", list_argv),
                ("before", baseline_argv(size, "test.list") if args.baseline else None),
                ("gtest", [binary("bench", "bench_gtest_%d" % size), "--gtest_list_tests"]),
                ("doctest", [binary("bench", "bench_doctest_%d" % size), "--list-test-cases"]),
                ("catch2", [binary("bench", "bench_catch2_%d" % size), "--list-tests"]),
                ("floor", [replay, ltext, lsizes]),
            ]
            contenders += [Contender(name, argv, sink, size, "list") for name, argv in candidates if name in wanted]

# The table-driven modules: the same host on both builds, since the module's interface is the
# same (a module built here loads into the baseline's library).
table_sizes = args.table_sizes
if table_sizes is None:
    table_sizes = [size for size in (1000, 10000, 100000, 1000000) if os.path.exists(table_module(size))]
table_hosts = [("quorun", quorun)] + ([("before", baseline_host())] if "before" in wanted else [])
for size in table_sizes:
    module = table_module(size)
    if not os.path.exists(module):
        sys.exit("missing %s: build with -DQUORUN_BUILD_BENCH=ON first" % module)
    for name, host_path in table_hosts:
        session = [host_path, "--module", module]
        if "quorun" in wanted:
            for sink in ("null", "file"):
                contenders.append(Contender(name, session + ["test.run"], sink, size, "table-run"))
                contenders.append(Contender(name, session + ["test.list"], sink, size, "table-list"))
        contenders.append(Contender(name, session + ["exit"], "null", size, "table-bare"))
        select = session + selection_lines(size)
        check = subprocess.run(select, stdout=subprocess.PIPE, check=True).stdout
        if check.count(b"    1 test(s) were run.") != args.selections:
            sys.exit("a selection session of %s did not run one test per line" % module)
        contenders.append(Contender(name, select, "null", size, "select"))

# Starting the host alone: no module, one line ("exit"), against a process that does nothing.
for name, host_path in table_hosts:
    contenders.append(Contender(name, [host_path, "exit"], "null", 0, "start"))
contenders.append(Contender("process", ["/bin/true"], "null", 0, "start"))

measure(contenders, args.runs, workdir)

by_key = {contender.key(): contender for contender in contenders}
lines = ["| what | N | stdout | contender | wall ms | us/test | x gtest | x floor | peak MiB | x gtest |",
         "|---|---:|---|---|---:|---:|---:|---:|---:|---:|"]
for contender in contenders:
    if contender.kind not in ("run", "list", "bare"):
        continue  # the table-driven modules and the start have tables of their own
    seconds = median(contender.seconds)
    peak = median(contender.peak_kib) / 1024.0
    gtest = by_key.get((contender.kind, contender.size, contender.sink, "gtest"))
    floor = by_key.get((contender.kind, contender.size, contender.sink, "floor"))
    ratio = lambda other, mine, theirs: "%.2f" % (mine / theirs(other)) if other else "-"
    lines.append("| %s | %d | %s | %s | %.1f | %.2f | %s | %s | %.1f | %s |" % (
        contender.kind, contender.size, "/dev/null" if contender.sink == "null" else "file",
        contender.name, seconds * 1e3, seconds * 1e6 / contender.size,
        ratio(gtest, seconds, lambda c: median(c.seconds)),
        ratio(floor, seconds, lambda c: median(c.seconds)), peak,
        ratio(gtest, peak, lambda c: median(c.peak_kib) / 1024.0)))

summary = []
sizes = sorted(args.sizes)
if "quorun" in wanted and len(sizes) >= 3:
    for sink in ("null", "file"):
        t = [median(by_key[("run", size, sink, "quorun")].seconds) for size in sizes[:3]]
        low = (t[1] - t[0]) / (sizes[1] - sizes[0])
        high = (t[2] - t[1]) / (sizes[2] - sizes[1])
        summary.append("quorun marginal cost to %s: %.2f us/test from %d to %d, %.2f us/test from %d to %d (ratio %.2f)"
                       % ("/dev/null" if sink == "null" else "a file", low * 1e6, sizes[0], sizes[1],
                          high * 1e6, sizes[1], sizes[2], high / low))
if {"quorun", "floor", "bare"} <= wanted:
    bare = median(by_key[("run", largest, "null", "bare")].seconds)
    for kind, target in (("run", 1.3), ("list", 1.2)):
        for sink in ("null", "file"):
            if (kind, largest, sink, "floor") not in by_key:
                continue
            mine = median(by_key[(kind, largest, sink, "quorun")].seconds)
            floor = median(by_key[(kind, largest, sink, "floor")].seconds)
            summary.append("N=%d, %s to %s: the floor %.1f ms (target %.1f x = %.1f ms) + the tree "
                           "alone (quorun exit) %.1f ms = %.1f ms (%.2f x the floor); quorun %.1f ms "
                           "= %.2f x the floor plus the tree"
                           % (largest, kind, "/dev/null" if sink == "null" else "a file", floor * 1e3,
                              target, target * floor * 1e3, bare * 1e3, (floor + bare) * 1e3,
                              (floor + bare) / floor, mine * 1e3, mine / (floor + bare)))
if {"quorun", "junit"} <= wanted:
    for sink in ("null", "file"):
        mine = median(by_key[("run", largest, sink, "quorun")].seconds)
        junit = median(by_key[("run", largest, sink, "junit")].seconds)
        summary.append("N=%d, run to %s: with --junit to a file %.1f ms, without %.1f ms: %.2f x (target 1.5 x)"
                       % (largest, "/dev/null" if sink == "null" else "a file", junit * 1e3, mine * 1e3,
                          junit / mine))

for name, target, what in (("brief", 0.7, "--brief"), ("json", 1.5, "--json to a file"),
                           ("tap", 1.5, "--tap to a file")):
    if {"quorun", name} <= wanted:
        for sink in ("null", "file"):
            mine = median(by_key[("run", largest, sink, "quorun")].seconds)
            other = median(by_key[("run", largest, sink, name)].seconds)
            summary.append("N=%d, run to %s: with %s %.1f ms, without %.1f ms: %.2f x (target %.1f x)"
                           % (largest, "/dev/null" if sink == "null" else "a file", what, other * 1e3,
                              mine * 1e3, other / mine, target))

def seconds_of(kind, size, sink, name):
    contender = by_key.get((kind, size, sink, name))
    return median(contender.seconds) if contender else None


def peak_of(kind, size, sink, name):
    contender = by_key.get((kind, size, sink, name))
    return median(contender.peak_kib) / 1024.0 if contender else None


# The library's own cost per test: what a run or listing costs beyond the floor of its writes
# and beyond the bare session (start, load, install, destroy).
for name in ("quorun", "before"):
    # quorun's bare session is the contender "bare" among the runs; the baseline's has a kind
    # of its own.
    bare = seconds_of("run", largest, "null", "bare") if name == "quorun" else \
        seconds_of("bare", largest, "null", name)
    if bare is None:
        continue
    for kind in ("run", "list"):
        for sink in ("null", "file"):
            mine = seconds_of(kind, largest, sink, name)
            floor = seconds_of(kind, largest, sink, "floor")
            if mine is None or floor is None:
                continue
            summary.append("%s's own cost per test, N=%d, %s to %s: (%.1f - floor %.1f - bare %.1f ms) / N = %.3f us"
                           % (name, largest, kind, "/dev/null" if sink == "null" else "a file", mine * 1e3,
                              floor * 1e3, bare * 1e3, (mine - floor - bare) * 1e6 / largest))

table_lines = []
if table_sizes:
    table_lines = ["", "Table-driven modules (suites of 1,000, one shared body):", "",
                   "| what | N | stdout | contender | wall ms | us/test | x before | peak MiB | x before |",
                   "|---|---:|---|---|---:|---:|---:|---:|---:|"]
    for kind in ("table-run", "table-list", "table-bare", "select"):
        for size in table_sizes:
            for sink in ("null", "file"):
                for name in ("quorun", "before"):
                    seconds = seconds_of(kind, size, sink, name)
                    if seconds is None:
                        continue
                    peak = peak_of(kind, size, sink, name)
                    before = seconds_of(kind, size, sink, "before")
                    before_peak = peak_of(kind, size, sink, "before")
                    table_lines.append("| %s | %d | %s | %s | %.1f | %.3f | %s | %.1f | %s |" % (
                        kind, size, "/dev/null" if sink == "null" else "file", name, seconds * 1e3,
                        seconds * 1e6 / size, "%.2f" % (seconds / before) if before else "-", peak,
                        "%.2f" % (peak / before_peak) if before_peak else "-"))
    for name in ("quorun", "before"):
        for size in table_sizes:
            chosen = seconds_of("select", size, "null", name)
            bare = seconds_of("table-bare", size, "null", name)
            if chosen is None or bare is None:
                continue
            per = (chosen - bare) / args.selections
            summary.append("%s: selecting one case of %d costs %.3f ms a test.run beyond the bare session "
                           "(%.1f ns per unselected case; %d selections)"
                           % (name, size, per * 1e3, per * 1e9 / max(size - 1, 1), args.selections))
    ordered = sorted(table_sizes)
    if len(ordered) >= 3:
        low_n, mid_n, high_n = ordered[-3:]
        for kind in ("table-run", "table-list"):
            for sink in ("null", "file"):
                t = [seconds_of(kind, size, sink, "quorun") for size in (low_n, mid_n, high_n)]
                if None in t:
                    continue
                low = (t[1] - t[0]) / (mid_n - low_n)
                high = (t[2] - t[1]) / (high_n - mid_n)
                summary.append("%s to %s: marginal cost %.3f us/test from %d to %d, %.3f us/test from %d to %d "
                               "(ratio %.2f); peak %d / %d = %.2f"
                               % (kind, "/dev/null" if sink == "null" else "a file", low * 1e6, low_n, mid_n,
                                  high * 1e6, mid_n, high_n, high / low,
                                  high_n, mid_n, peak_of(kind, high_n, sink, "quorun") / peak_of(kind, mid_n, sink, "quorun")))

process = seconds_of("start", 0, "null", "process")
for name in ("quorun", "before"):
    started = seconds_of("start", 0, "null", name)
    if started is not None and process:
        summary.append("%s exit, no module (starting and ending the host): %.2f ms, %.2f x a process "
                       "that does nothing (%.2f ms); peak %.1f MiB"
                       % (name, started * 1e3, started / process, process * 1e3,
                          peak_of("start", 0, "null", name)))

if args.figures:
    with open(args.figures, "w", encoding="utf-8") as out:
        json.dump({"selections": args.selections,
                   "medians": [{"kind": c.kind, "size": c.size, "sink": c.sink, "name": c.name,
                                "seconds": median(c.seconds), "peak_mib": median(c.peak_kib) / 1024.0}
                               for c in contenders]}, out, indent=1)

if not args.no_compile:
    compiled = compile_times(args.runs, os.environ.get("CXX", "g++"))
    summary.append("compile time of 100 trivial tests at -O0 (median of %d): " % args.runs + ", ".join(
        "%s %.2f s (x doctest %.2f)" % (name, value, value / compiled["doctest"])
        for name, value in compiled.items() if name in ("quorun", "gtest", "doctest", "catch2")))
    summary.append("compile time of 100 declared tests with one QUORUN_CHECK_EQ each at -O0 (median of %d): "
                   "%.3f s = %.2f x doctest's 100 TEST_CASEs with one CHECK_EQ (%.3f s); the floor, a source "
                   "that includes only <string>: %.3f s (%.2f x doctest)"
                   % (args.runs, compiled["quorun_declared"], compiled["quorun_declared"] / compiled["doctest_eq"],
                      compiled["doctest_eq"], compiled["string_floor"],
                      compiled["string_floor"] / compiled["doctest_eq"]))

report = "\n".join(lines + table_lines + [""] + ["- " + line for line in notes + summary]) + "\n"
print(report)
if args.report:
    with open(args.report, "w", encoding="utf-8") as out:
        out.write(report)
shutil.rmtree(workdir)

#!/usr/bin/env python3
"""Compares whole runs and listings of N trivial tests: this library (through its console host),
GoogleTest, doctest, Catch2 and the replay floor, and the compile time of 100 trivial tests.

Every figure is the median of --runs measured rounds after one warm-up round; in a round each
contender runs once, in an order that rotates from round to round, so that a noisy stretch of
the machine hits every contender alike. Ratios are taken between medians of the same rounds.

    compare.py --build BUILD [--sizes N...] [--runs R] [--report FILE] [--no-compile]
"""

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
parser.add_argument("--only", default=None, help="comma-separated contenders (quorun,junit,gtest,doctest,catch2,floor,before,bare)")
args = parser.parse_args()
args.build = os.path.abspath(args.build)

workdir = tempfile.mkdtemp(prefix="quorun-bench-", dir=os.path.join(args.build, "bench"))
quorun = host()
replay = binary("bench", "quorun_replay")
MEASURE = binary("bench", "quorun_measure")
wanted = set((args.only or "quorun,junit,gtest,doctest,catch2,floor,before,bare").split(","))
if args.baseline is None:
    wanted.discard("before")


def baseline_argv(size, line):
    base = os.path.abspath(args.baseline)
    quorun_base = host_in(base) or os.path.join(base, "bench", "quorun_bench_host")
    return [quorun_base, "--module", os.path.join(base, "bench", "libbench_module_%d.so" % size), line]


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
            ("before", baseline_argv(size, "test.run") if args.baseline else None),
            ("gtest", [binary("bench", "bench_gtest_%d" % size)]),
            ("doctest", [binary("bench", "bench_doctest_%d" % size)]),
            ("catch2", [binary("bench", "bench_catch2_%d" % size)]),
            ("floor", [replay, text, sizes]),
        ]
        contenders += [Contender(name, argv, sink, size, "run") for name, argv in candidates if name in wanted]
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

measure(contenders, args.runs, workdir)

by_key = {contender.key(): contender for contender in contenders}
lines = ["| what | N | stdout | contender | wall ms | us/test | x gtest | x floor | peak MiB | x gtest |",
         "|---|---:|---|---|---:|---:|---:|---:|---:|---:|"]
for contender in contenders:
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

report = "\n".join(lines + [""] + ["- " + line for line in notes + summary]) + "\n"
print(report)
if args.report:
    with open(args.report, "w", encoding="utf-8") as out:
        out.write(report)
shutil.rmtree(workdir)

#!/usr/bin/env python3
"""Paired, interleaved comparison of two builds' whole runs of N trivial tests.

    bench/paired.py --before BUILD --after BUILD [--size 100000] [--rounds 31]
    bench/paired.py --before BUILD --after BUILD --selection [--size 1000000] [--selections 40]

Each round runs `quorun --module libbench_module_N.so test.run` of both builds once per sink
(/dev/null, then a regular file), the order of the two builds alternating from round to round;
the figure is the median over the rounds of each round's ratio after / before, which cancels
most of the drift of a shared machine. Both builds need -DQUORUN_BUILD_BENCH=ON (the module of
size N and quorun_measure); `bench/run` configures one in build/bench.
"""
import argparse
import os
import statistics
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("--before", required=True)
parser.add_argument("--after", required=True)
parser.add_argument("--size", type=int, default=100000)
parser.add_argument("--rounds", type=int, default=31)
parser.add_argument("--selection", action="store_true",
                    help="instead of whole runs: what one test.run of the last case of the "
                         "table-driven module of --size cases costs beyond the bare session")
parser.add_argument("--selections", type=int, default=40,
                    help="test.run lines in a selection session (with --selection)")
args = parser.parse_args()


def host(build):
    for parts in (("host", "quorun", "quorun"), ("host", "quorun")):
        candidate = os.path.join(build, *parts)
        if os.path.isfile(candidate):
            return candidate
    sys.exit("no quorun in " + build)


builds = {name: os.path.abspath(path) for name, path in (("before", args.before), ("after", args.after))}
measure = os.path.join(builds["after"], "bench", "quorun_measure")
sinks = {"/dev/null": "/dev/null", "file": os.path.join(builds["after"], "bench", "paired-output.txt")}


def run(name, sink):
    build = builds[name]
    module = os.path.join(build, "bench", "libbench_module_%d.so" % args.size)
    fields = subprocess.run([measure, sinks[sink], host(build), "--module", module, "test.run"],
                            capture_output=True, text=True, check=True).stdout.split()
    if fields[2] != "0":
        sys.exit("%s exited with status %s" % (name, fields[2]))
    return int(fields[0]) / 1e6


def selection_cost(name):
    """(selection session - bare session) / selections, in ms, for one build."""
    build = builds[name]
    session = [host(build), "--module", os.path.join(build, "bench", "libbench_table_%d.so" % args.size)]
    line = "test.run Suite%04d.Test%07d" % ((args.size + 999) // 1000, args.size)

    def timed(argv):
        fields = subprocess.run([measure, "/dev/null"] + argv, capture_output=True, text=True,
                                check=True).stdout.split()
        if fields[2] != "0":
            sys.exit("%s exited with status %s" % (name, fields[2]))
        return int(fields[0]) / 1e6

    return (timed(session + [line] * args.selections) - timed(session + ["exit"])) / args.selections


if args.selection:
    costs = {"before": [], "after": []}
    for name in builds:  # warm-up, not counted
        selection_cost(name)
    for round_index in range(args.rounds):
        order = ("before", "after") if round_index % 2 == 0 else ("after", "before")
        for name in order:
            costs[name].append(selection_cost(name))
    ratios = [after / before for after, before in zip(costs["after"], costs["before"])]
    quartiles = statistics.quantiles(ratios, n=4)
    print("one test.run of one case of %d, beyond the bare session, %d interleaved rounds:"
          % (args.size, args.rounds))
    print("before %.2f ms, after %.2f ms (medians; after's quartiles %.2f-%.2f ms); median paired "
          "ratio %.3f (quartiles %.3f-%.3f)"
          % (statistics.median(costs["before"]), statistics.median(costs["after"]),
             statistics.quantiles(costs["after"], n=4)[0], statistics.quantiles(costs["after"], n=4)[2],
             statistics.median(ratios), quartiles[0], quartiles[2]))
    sys.exit(0)

times = {sink: {"before": [], "after": []} for sink in sinks}
for name in builds:  # warm-up, not counted
    for sink in sinks:
        run(name, sink)
for round_index in range(args.rounds):
    order = ("before", "after") if round_index % 2 == 0 else ("after", "before")
    for sink in sinks:
        for name in order:
            times[sink][name].append(run(name, sink))
print("N = %d, %d interleaved rounds" % (args.size, args.rounds))
for sink, measured in times.items():
    ratios = [after / before for after, before in zip(measured["after"], measured["before"])]
    quartiles = statistics.quantiles(ratios, n=4)
    print("%s: before %.1f ms, after %.1f ms (medians); median paired ratio %.3f (quartiles %.3f-%.3f)"
          % (sink, statistics.median(measured["before"]), statistics.median(measured["after"]),
             statistics.median(ratios), quartiles[0], quartiles[2]))

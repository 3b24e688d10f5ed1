#!/usr/bin/env python3
"""Draws the comparison's figures as SVG files from the medians compare.py wrote (--figures).

    plot.py DATA.json OUTDIR

wall-per-test.svg: wall time per test against N, a run to /dev/null and to a file, for every
contender and the floor; peak-memory.svg: peak resident memory of a run against N;
selection-cost.svg: what one test.run of one case costs beyond the bare session, against the
size of the tree.
"""

import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LABELS = {"quorun": "quorun", "before": "quorun before", "gtest": "GoogleTest",
          "doctest": "doctest", "catch2": "Catch2", "floor": "floor (replayed writes)",
          "bare": "quorun exit (load, install, destroy)"}
SINKS = {"null": "/dev/null", "file": "a file"}


def series(medians, kind, sink, name, field):
    points = sorted((m["size"], m[field]) for m in medians
                    if m["kind"] == kind and m["sink"] == sink and m["name"] == name)
    return [p[0] for p in points], [p[1] for p in points]


def names_of(medians, kind):
    seen = []
    for m in medians:
        if m["kind"] == kind and m["name"] not in seen:
            seen.append(m["name"])
    return seen


def save(figure, path):
    figure.tight_layout()
    figure.savefig(path, format="svg", metadata={"Date": None})
    plt.close(figure)


def wall_per_test(medians, outdir):
    figure, axes = plt.subplots(1, 2, figsize=(11, 4.5), sharey=True)
    for axis, sink in zip(axes, ("null", "file")):
        for name in names_of(medians, "run"):
            sizes, seconds = series(medians, "run", sink, name, "seconds")
            if sizes:
                axis.plot(sizes, [s * 1e6 / n for s, n in zip(seconds, sizes)], marker="o",
                          label=LABELS.get(name, name))
        sizes, seconds = series(medians, "table-run", sink, "quorun", "seconds")
        if sizes:
            axis.plot(sizes, [s * 1e6 / n for s, n in zip(seconds, sizes)], marker="s",
                      linestyle="--", color="black", label="quorun, table-driven module")
        axis.set_xscale("log")
        axis.set_xlabel("tests (N)")
        axis.set_title("a run to %s" % SINKS[sink])
        axis.grid(True, which="both", alpha=0.3)
        axis.legend(fontsize=7)
    axes[0].set_ylabel("wall time per test (us)")
    save(figure, os.path.join(outdir, "wall-per-test.svg"))


def finish_log_log(figure, axis, xlabel, ylabel, path):
    """Log scales on both axes, the labels, a grid and the legend; then the figure is saved."""
    axis.set_xscale("log")
    axis.set_yscale("log")
    axis.set_xlabel(xlabel)
    axis.set_ylabel(ylabel)
    axis.grid(True, which="both", alpha=0.3)
    axis.legend(fontsize=8)
    save(figure, path)


def peak_memory(medians, outdir):
    figure, axis = plt.subplots(figsize=(7, 4.5))
    for name in names_of(medians, "run"):
        if name == "floor":
            continue
        sizes, peaks = series(medians, "run", "null", name, "peak_mib")
        if sizes:
            axis.plot(sizes, peaks, marker="o", label=LABELS.get(name, name))
    for name, style in (("quorun", "s"), ("before", "^")):
        sizes, peaks = series(medians, "table-run", "null", name, "peak_mib")
        if sizes:
            axis.plot(sizes, peaks, marker=style, linestyle="--",
                      label="%s, table-driven module" % LABELS[name])
    finish_log_log(figure, axis, "tests (N)", "peak resident memory of a run (MiB)",
                   os.path.join(outdir, "peak-memory.svg"))


def selection_cost(data, outdir):
    medians = data["medians"]
    figure, axis = plt.subplots(figsize=(7, 4.5))
    for name in ("quorun", "before"):
        sizes, chosen = series(medians, "select", "null", name, "seconds")
        bare_sizes, bare = series(medians, "table-bare", "null", name, "seconds")
        if not sizes or sizes != bare_sizes:
            continue
        per = [max((c - b) / data["selections"], 1e-7) * 1e3 for c, b in zip(chosen, bare)]
        axis.plot(sizes, per, marker="o", label=LABELS[name])
    finish_log_log(figure, axis, "tests in the tree",
                   "one test.run of one case, beyond the bare session (ms)",
                   os.path.join(outdir, "selection-cost.svg"))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        data = json.load(source)
    plt.rcParams["svg.hashsalt"] = "quorun"  # the same figure gives the same file
    wall_per_test(data["medians"], sys.argv[2])
    peak_memory(data["medians"], sys.argv[2])
    selection_cost(data, sys.argv[2])


if __name__ == "__main__":
    main()

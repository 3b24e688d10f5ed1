#!/usr/bin/env python3
"""The isolation rows: what isolated and parallel runs cost against a run in quorun's process.

    bench/isolation.py --build BUILD [--runs R]

Each row is a median of R runs (default 5) of quorun on the bench_isolation modules, set against its
reference measured in the same rounds, interleaved:
  isolation   100,000 trivial cases, --isolate against --no-isolate (target: at most 2 x)
  scheduling  2,000 cases that sleep 2 ms, --jobs 8 against the ideal, serial / 8 (at most 1.3 x)
  busy        2,000 cases that busy-work 2 ms, the speed-up of --jobs auto over serial (no ceiling)
  merging     100,000 trivial cases, --jobs auto against --no-isolate (at most 1.5 x)
  ctest       1,000 trivial cases, quorun --jobs 8 against ctest -j8 over one CTest test per case,
              each a quorun session of one test.case (reported only)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, cwd=None):
    start = time.perf_counter()
    completed = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               cwd=cwd)
    took = time.perf_counter() - start
    if completed.returncode not in (0, 1):
        sys.exit("failed (%d): %s" % (completed.returncode, " ".join(command)))
    return took


def ctest_project(folder, quorun, module, count):
    lines = ["cmake_minimum_required(VERSION 3.20)", "project(isolation_rows NONE)",
             "enable_testing()"]
    for index in range(count):
        lines.append("add_test(NAME T%d COMMAND %s --no-isolate --module %s \"test.case "
                     "Thousand.S0.T%d\")" % (index, quorun, module, index))
    with open(os.path.join(folder, "CMakeLists.txt"), "w") as project:
        project.write("\n".join(lines) + "\n")
    build = os.path.join(folder, "build")
    subprocess.run(["cmake", "-S", folder, "-B", build], check=True, stdout=subprocess.DEVNULL)
    return build


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    quorun = os.path.join(arguments.build, "host", "quorun", "quorun")
    trivial = os.path.join(arguments.build, "bench", "libbench_isolation_trivial.so")
    timed_cases = os.path.join(arguments.build, "bench", "libbench_isolation_timed.so")

    def session(options, line):
        module = timed_cases if line.split()[-1] in ("Sleep", "Busy") else trivial
        return [quorun] + options + ["--module", module, line]

    rows = {
        "isolation": (session(["--isolate"], "test.run Trivial"),
                      session(["--no-isolate"], "test.run Trivial"), 1.0),
        "scheduling": (session(["--jobs", "8"], "test.run Sleep"),
                       session(["--no-isolate"], "test.run Sleep"), 1.0 / 8),
        "busy": (session(["--jobs", "auto"], "test.run Busy"),
                 session(["--no-isolate"], "test.run Busy"), 1.0),
        "merging": (session(["--jobs", "auto"], "test.run Trivial"),
                    session(["--no-isolate"], "test.run Trivial"), 1.0),
    }
    with tempfile.TemporaryDirectory() as folder:
        ctest_build = ctest_project(folder, quorun, trivial, 1000)
        rows["ctest"] = (session(["--jobs", "8"], "test.run Thousand"),
                         ["ctest", "-j8", "--test-dir", ctest_build], 1.0)
        print("| row | measured (s) | reference (s) | ratio |")
        print("|---|---|---|---|")
        for name, (measured, reference, scale) in rows.items():
            pairs = [(timed(measured), timed(reference)) for _ in range(arguments.runs)]
            # The busy row is a speed-up: serial over parallel.
            ratios = [(second / first) if name == "busy" else first / (second * scale)
                      for first, second in pairs]
            print("| %s | %.3f | %.3f | %.2f |" % (
                name, statistics.median(p[0] for p in pairs),
                statistics.median(p[1] for p in pairs) * scale, statistics.median(ratios)))


if __name__ == "__main__":
    main()

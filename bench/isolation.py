#!/usr/bin/env python3
"""The isolation rows: what isolated and parallel runs cost against a run in quorun's process.

    bench/isolation.py --build BUILD [--runs R] [--rows ROW,ROW...]

Each row is a median of R rounds (default 5) of quorun on the bench_isolation modules, set against
its reference measured in the same rounds: a round runs the command and its reference once each,
the order alternating from round to round, after one warm-up run of both. A row's ratio is the
median of the rounds' ratios.
  isolation   100,000 trivial cases, --isolate against --no-isolate (target: at most 2 x)
  scheduling  2,000 cases that sleep 2 ms, --jobs 8 against the ideal, serial / 8 (at most 1.3 x)
  busy        2,000 cases that busy-work 2 ms, the speed-up of --jobs auto over serial (no ceiling)
  merging     100,000 trivial cases, --jobs auto against --no-isolate (at most 1.5 x)
  memory      the same two runs' peak resident memory: the session's against the serial run's
              (at most 1.5 x), and the largest of its workers' against the serial run's (at most
              1 x)
  ctest       a module of 1,000 trivial cases, quorun --jobs 8 against ctest -j8 over one CTest
              test per case the module lists (quorun --cases-file FILE test.cases), each the
              command the project's test discovery writes for a case, a quorun session of one
              test.case (reported only)
Each row also shows the 1-minute load average of the machine at its start and at its end.

A peak is the ru_maxrss that wait4 reports for the session, which is the larger of the session's
own peak and its largest worker's; the workers' peaks are the VmHWM of /proc/PID/status of each
of the session's child processes, read every millisecond while it runs (a high-water mark, so a
late reading still holds it).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def status_peak(pid):
    """The VmHWM of a process in KiB, or None when it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def child_processes(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as children:
            return [int(child) for child in children.read().split()]
    except OSError:
        return []


def run(command, cwd=None, watch_children=False):
    """Runs command with its output dropped: (seconds, peak KiB, largest child's peak KiB)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               cwd=cwd)
    peaks = {}
    finished = threading.Event()

    def sample():
        while not finished.is_set():
            for child in child_processes(process.pid):
                peak = status_peak(child)
                if peak is not None:
                    peaks[child] = max(peaks.get(child, 0), peak)
            finished.wait(0.001)

    sampler = threading.Thread(target=sample) if watch_children else None
    if sampler:
        sampler.start()
    _, status, usage = os.wait4(process.pid, 0)
    took = time.perf_counter() - start
    finished.set()
    if sampler:
        sampler.join()
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        sys.exit("failed (%d): %s" % (code, " ".join(command)))
    return took, usage.ru_maxrss, max(peaks.values()) if peaks else None


def rounds(measured, reference, count, cwd=None, watch_children=False):
    """count pairs (measured, reference) of run() results, the order alternating."""
    run(measured, cwd)
    run(reference, cwd)
    pairs = []
    for index in range(count):
        if index % 2 == 0:
            first = run(measured, cwd, watch_children)
            second = run(reference, cwd)
        else:
            second = run(reference, cwd)
            first = run(measured, cwd, watch_children)
        pairs.append((first, second))
    return pairs


def discovered_ctest_project(folder, quorun, module):
    """A CTest project of one test per case the module lists, as the test discovery writes it."""
    cases = os.path.join(folder, "cases.txt")
    subprocess.run([quorun, "--module", module, "--cases-file", cases, "test.cases"], check=True,
                   stdout=subprocess.DEVNULL)
    with open(cases, newline="") as listing:
        paths = [path for path in listing.read().split("\r\n") if path]

    def bracket(text):
        level = "="
        while ("]%s]" % level) in text + "]":
            level += "="
        return "[%s[%s]%s]" % (level, text, level)

    lines = ["cmake_minimum_required(VERSION 3.20)", "project(isolation_rows NONE)",
             "enable_testing()"]
    for path in paths:
        lines.append("add_test(%s %s --module %s %s)" % (
            bracket(path), bracket(quorun), bracket(module), bracket("test.case " + path)))
    with open(os.path.join(folder, "CMakeLists.txt"), "w") as project:
        project.write("\n".join(lines) + "\n")
    build = os.path.join(folder, "build")
    subprocess.run(["cmake", "-S", folder, "-B", build], check=True, stdout=subprocess.DEVNULL)
    return build, len(paths)


def load():
    return os.getloadavg()[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rows", default="isolation,scheduling,busy,merging,memory,ctest")
    arguments = parser.parse_args()
    # Absolute, so that the CTest project runs them from its own folder.
    build = os.path.abspath(arguments.build)
    quorun = os.path.join(build, "host", "quorun", "quorun")
    trivial = os.path.join(build, "bench", "libbench_isolation_trivial.so")
    thousand = os.path.join(build, "bench", "libbench_isolation_thousand.so")
    timed_cases = os.path.join(build, "bench", "libbench_isolation_timed.so")
    wanted = arguments.rows.split(",")

    def session(options, module, line):
        return [quorun] + options + ["--module", module, line]

    timed = {
        "isolation": (session(["--isolate"], trivial, "test.run Trivial"),
                      session(["--no-isolate"], trivial, "test.run Trivial"), 1.0),
        "scheduling": (session(["--jobs", "8"], timed_cases, "test.run Sleep"),
                       session(["--no-isolate"], timed_cases, "test.run Sleep"), 1.0 / 8),
        "busy": (session(["--jobs", "auto"], timed_cases, "test.run Busy"),
                 session(["--no-isolate"], timed_cases, "test.run Busy"), 1.0),
        "merging": (session(["--jobs", "auto"], trivial, "test.run Trivial"),
                    session(["--no-isolate"], trivial, "test.run Trivial"), 1.0),
    }
    print("| row | measured | reference | ratio | load at start, end |")
    print("|---|---|---|---|---|")
    for name, (measured, reference, scale) in timed.items():
        if name not in wanted:
            continue
        before = load()
        pairs = rounds(measured, reference, arguments.runs)
        # The busy row is a speed-up: serial over parallel.
        ratios = [(second[0] / first[0]) if name == "busy" else first[0] / (second[0] * scale)
                  for first, second in pairs]
        print("| %s | %.3f s | %.3f s | %.2f | %.1f, %.1f |" % (
            name, statistics.median(p[0][0] for p in pairs),
            statistics.median(p[1][0] for p in pairs) * scale, statistics.median(ratios),
            before, load()))
        sys.stdout.flush()
    if "memory" in wanted:
        before = load()
        measured, reference, _ = timed["merging"]
        pairs = rounds(measured, reference, arguments.runs, watch_children=True)
        session_peaks = [first[1] for first, _ in pairs]
        worker_peaks = [first[2] for first, _ in pairs]
        serial_peaks = [second[1] for _, second in pairs]
        print("| memory, session | %.1f MiB | %.1f MiB | %.2f | %.1f, %.1f |" % (
            statistics.median(session_peaks) / 1024, statistics.median(serial_peaks) / 1024,
            statistics.median(s / r for s, r in zip(session_peaks, serial_peaks)), before,
            load()))
        print("| memory, largest worker | %.1f MiB | %.1f MiB | %.2f | %.1f, %.1f |" % (
            statistics.median(worker_peaks) / 1024, statistics.median(serial_peaks) / 1024,
            statistics.median(w / r for w, r in zip(worker_peaks, serial_peaks)), before,
            load()))
        sys.stdout.flush()
    if "ctest" in wanted:
        with tempfile.TemporaryDirectory() as folder:
            ctest_build, count = discovered_ctest_project(folder, quorun, thousand)
            if count != 1000:
                sys.exit("the module of the ctest row lists %d cases, not 1000" % count)
            before = load()
            pairs = rounds(session(["--jobs", "8"], thousand, "test.run Thousand"),
                           ["ctest", "-j8", "--test-dir", ctest_build], arguments.runs)
            print("| ctest | %.3f s | %.3f s | %.3g | %.1f, %.1f |" % (
                statistics.median(p[0][0] for p in pairs),
                statistics.median(p[1][0] for p in pairs),
                statistics.median(first[0] / second[0] for first, second in pairs), before,
                load()))


if __name__ == "__main__":
    main()

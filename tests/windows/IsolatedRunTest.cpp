// Isolated runs of quorun.exe: a body that crashes with an unhandled exception, exits, aborts or
// hangs ends only its worker process and its own case; every other case reads exactly as in a
// run in the session's process, serial or spread over workers, and a shuffled order is the one
// its seed gives on every platform. Each session runs in a console of its own, its standard
// streams in files.
#include "FileText.h"
#include "TraceMask.h"
#include "TraceText.h"

#include "NewConsoleProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using testsupport::JoinLines;
using testsupport::MaskTrace;
using windows_tests::Quoted;
using windows_tests::Wide;

const std::string kQuorun = QUORUN_HOST_FILE;
const std::string kModule = QUORUN_ISOLATION_MODULE;
const std::string kChannelModule = QUORUN_CHANNEL_MODULE;
const std::string kScratch = QUORUN_SCRATCH_FOLDER;

using Session = windows_tests::ProcessEnd;

// Runs quorun.exe with inModule (the isolation module unless given), inOptions and the console
// lines inLines, in a new console, standard input from NUL, standard output and error to
// SCRATCH/NAME.out and .err.
Session RunQuorun(const std::string& inName, const std::vector<std::string>& inOptions,
                  const std::vector<std::string>& inLines, const std::string& inModule = kModule) {
    const std::string outPath = kScratch + "/" + inName + ".out";
    const std::string errPath = kScratch + "/" + inName + ".err";
    std::wstring command = Quoted(Wide(kQuorun)) + L" --module " + Quoted(Wide(inModule));
    for (const std::string& option : inOptions) {
        command += L" " + Quoted(Wide(option));
    }
    command += L" --";
    for (const std::string& line : inLines) {
        command += L" " + Quoted(Wide(line));
    }
    return windows_tests::RunInNewConsole(inName, command, {"NUL", outPath, errPath});
}

// The log of one case: its lines after the "Running: " line.
std::string Log(const std::string& inPath, const std::string& inOutcome = "") {
    return JoinLines({"Test: root." + inPath, "Elapsed Time: <time>"}) +
           (inOutcome.empty() ? "" : inOutcome + "\r\n") + "\r\n";
}

std::string Running(const std::string& inPath) {
    return "Running: " + inPath + "\r\n";
}

std::vector<std::string> RunningLines(const std::string& inTrace) {
    std::vector<std::string> lines;
    for (std::size_t at = inTrace.find("Running: "); at != std::string::npos;
         at = inTrace.find("Running: ", at + 1)) {
        lines.push_back(inTrace.substr(at, inTrace.find("\r\n", at) - at));
    }
    return lines;
}

std::size_t Count(const std::string& inText, const std::string& inPart) {
    std::size_t count = 0;
    for (std::size_t at = inText.find(inPart); at != std::string::npos;
         at = inText.find(inPart, at + 1)) {
        ++count;
    }
    return count;
}

const char kAccessViolation[] = "EXCEPTION_ACCESS_VIOLATION (access violation)";

TEST(WindowsIsolatedRun, ACrashAnExitOrAnAbortEndsOnlyItsCaseAndTheRunGoesOn) {
    const std::string report = kScratch + "/isolated-ends.xml";
    const Session session =
        RunQuorun("isolated-ends", {"--isolate", "--junit", report}, {"test.run Isolation.Ends"});
    const std::string expected =
        JoinLines({"Running tests (Isolation.Ends):", "-------------------------------"}) +
        Running("Isolation.Ends.Passes") + Log("Isolation.Ends.Passes") +
        Running("Isolation.Ends.Crashes") + "written before the crash\n" +
        Log("Isolation.Ends.Crashes",
            std::string("the test's process ended: ") + kAccessViolation) +
        Running("Isolation.Ends.Fails") +
        Log("Isolation.Ends.Fails", "1 + 1 == 3; file: <file>; line: <line>; function: Fails") +
        Running("Isolation.Ends.Exits") +
        Log("Isolation.Ends.Exits", "the test's process exited with status 3") +
        Running("Isolation.Ends.Aborts") +
        Log("Isolation.Ends.Aborts", "the test's process ended: SIGABRT (aborted)") +
        Running("Isolation.Ends.Writes") + "printf line\ncout line\n" + "trace line \xc3\xa9\r\n" +
        Log("Isolation.Ends.Writes") + Running("Isolation.Ends.Last") + Log("Isolation.Ends.Last") +
        JoinLines({"", "Total Test Time: <time>", "", "Test Summary:", "    7 test(s) were run.",
                   "    4 test(s) failed.", "    Failed tests:",
                   "        root.Isolation.Ends.Crashes", "        root.Isolation.Ends.Fails",
                   "        root.Isolation.Ends.Exits", "        root.Isolation.Ends.Aborts"});
    EXPECT_EQ(MaskTrace(session.out), expected);
    // The body's standard error is the session's, written as the body writes it: its order
    // against the session's own lines is not promised.
    std::string err = session.err;
    const std::size_t bodyLine = err.find("stderr line\n");
    ASSERT_NE(bodyLine, std::string::npos) << err;
    err.erase(bodyLine, std::string("stderr line\n").size());
    EXPECT_EQ(err, JoinLines({std::string("quorun: ") + kAccessViolation +
                                  " while root.Isolation.Ends.Crashes was running; the run goes on",
                              "quorun: the test's process exited with status 3 while "
                              "root.Isolation.Ends.Exits was running; the run goes on",
                              "quorun: SIGABRT (aborted) while root.Isolation.Ends.Aborts was "
                              "running; the run goes on"}));
    EXPECT_EQ(session.status, 1u);
    const std::string xml = testsupport::ReadFile(report);
    for (const std::string& element :
         {std::string("<error type=\"signal\" message=\"the test&apos;s process ended: ") +
              kAccessViolation + "\"",
          std::string("<error type=\"exit\" message=\"the test&apos;s process exited with "
                      "status 3\""),
          std::string("<error type=\"signal\" message=\"the test&apos;s process ended: SIGABRT "
                      "(aborted)\"")}) {
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    }

    // Spread over three workers the trace and the report's cases are the same; each crash's
    // line is there once, beside the run's wall time.
    const std::string spreadReport = kScratch + "/spread-ends.xml";
    const Session spread = RunQuorun("spread-ends", {"--jobs", "3", "--junit", spreadReport},
                                     {"test.run Isolation.Ends"});
    EXPECT_EQ(MaskTrace(spread.out), expected);
    EXPECT_EQ(spread.status, 1u);
    for (const std::string& line :
         {std::string("quorun: ") + kAccessViolation +
              " while root.Isolation.Ends.Crashes was running; the run goes on\r\n",
          std::string("quorun: SIGABRT (aborted) while root.Isolation.Ends.Aborts was running; "
                      "the run goes on\r\n"),
          std::string("quorun: 7 cases in ")}) {
        EXPECT_EQ(Count(spread.err, line), 1u) << line << "\n" << spread.err;
    }
    const std::string spreadXml = testsupport::ReadFile(spreadReport);
    EXPECT_EQ(Count(spreadXml, "<testcase "), 7u) << spreadXml;
    EXPECT_EQ(Count(spreadXml, "<error type=\"signal\""), 2u) << spreadXml;
}

// A process on Windows cannot be asked to end: a worker past the timeout is ended at once, and
// one deaf to SIGTERM ends as any other.
TEST(WindowsIsolatedRun, ACaseOverTheTimeoutEndsItsWorkerAndTheNextCaseRuns) {
    const Session session =
        RunQuorun("isolated-hang", {"--isolate", "--timeout", "2"}, {"test.run Isolation.Hang"});
    EXPECT_EQ(MaskTrace(session.out),
              JoinLines({"Running tests (Isolation.Hang):", "-------------------------------"}) +
                  Running("Isolation.Hang.Hangs") +
                  Log("Isolation.Hang.Hangs", "the test exceeded the timeout of 2 s") +
                  Running("Isolation.Hang.HangsDeaf") +
                  Log("Isolation.Hang.HangsDeaf", "the test exceeded the timeout of 2 s") +
                  Running("Isolation.Hang.After") + Log("Isolation.Hang.After") +
                  JoinLines({"", "Total Test Time: <time>", "",
                             "Test Summary:", "    3 test(s) were run.", "    2 test(s) failed.",
                             "    Failed tests:", "        root.Isolation.Hang.Hangs",
                             "        root.Isolation.Hang.HangsDeaf"}));
    EXPECT_EQ(session.err,
              JoinLines({"quorun: root.Isolation.Hang.Hangs exceeded 2 s; the run goes on",
                         "quorun: root.Isolation.Hang.HangsDeaf exceeded 2 s; the run goes on"}));
    EXPECT_EQ(session.status, 1u);
}

// Everything that does not end a worker reads as it reads in the session's process: stops,
// errors, unknown exceptions, skips, recorded failures and what the bodies write, one worker or
// three.
TEST(WindowsIsolatedRun, TheTraceEqualsTheTraceOfARunInTheSessionsProcess) {
    const std::vector<std::string> lines = {
        "test.run Isolation.Stop",      "test.run Isolation.Error",
        "test.run Isolation.Outcomes",  "test.run Isolation.Unknown",
        "test.run Isolation.Slow",      "test.run Isolation.Ends.Writes",
        "test.run Isolation.Ends.Fails"};
    const Session plain = RunQuorun("plain-trace", {"--no-isolate"}, lines);
    ASSERT_NE(plain.out.find("Running: Isolation.Outcomes.RecordsThenErrs"), std::string::npos)
        << plain.out;
    const struct {
        const char* name;
        std::vector<std::string> options;
    } runs[] = {{"isolated-trace", {"--isolate"}}, {"spread-trace", {"--jobs", "3"}}};
    for (const auto& run : runs) {
        const Session isolated = RunQuorun(run.name, run.options, lines);
        EXPECT_EQ(MaskTrace(isolated.out), MaskTrace(plain.out)) << run.name;
        EXPECT_EQ(isolated.status, plain.status) << run.name;
        std::string err = isolated.err;
        if (run.options.front() == "--jobs") {
            // One line at the end of each run gives its wall time and its workers.
            const std::regex wallTime("quorun: [0-9]+ cases? in [0-9.]+ s on [0-9]+ workers?\r\n");
            EXPECT_EQ(std::distance(std::sregex_iterator(err.begin(), err.end(), wallTime),
                                    std::sregex_iterator()),
                      static_cast<std::ptrdiff_t>(lines.size()))
                << err;
            err = std::regex_replace(err, wallTime, "");
        }
        EXPECT_EQ(err, plain.err) << run.name;
    }
}

// The order is the seed's, the same as on Linux for the same module, however many workers run it.
TEST(WindowsIsolatedRun, ShuffleRunsTheSiblingsInTheOrderOfTheSeed) {
    const std::vector<std::string> seedOne = {
        "Running: Isolation.Slow.One", "Running: Isolation.Slow.Four",
        "Running: Isolation.Slow.Three", "Running: Isolation.Slow.Two"};
    const Session serial =
        RunQuorun("shuffled", {"--shuffle", "--seed", "1"}, {"test.run Isolation.Slow"});
    EXPECT_EQ(RunningLines(serial.out), seedOne);
    EXPECT_EQ(serial.err, "");
    const Session spread = RunQuorun("shuffled-spread", {"--shuffle", "--seed", "1", "-j", "3"},
                                     {"test.run Isolation.Slow"});
    EXPECT_EQ(RunningLines(spread.out), seedOne);
    EXPECT_EQ(MaskTrace(spread.out), MaskTrace(serial.out));
}

// A run spread over workers names its wall time and its workers.
TEST(WindowsIsolatedRun, JobsNameTheWallTimeAndTheWorkers) {
    const Session spread = RunQuorun("spread-slow", {"--jobs", "4"}, {"test.run Isolation.Slow"});
    EXPECT_EQ(spread.status, 0u);
    EXPECT_EQ(spread.err.rfind("quorun: 4 cases in ", 0), 0u) << spread.err;
    EXPECT_NE(spread.err.find(" s on 4 workers\r\n"), std::string::npos) << spread.err;
    EXPECT_EQ(Count(spread.out, "Running: "), 4u);
}

// The channel moves to handles of its own as the worker starts: a body that writes on and
// closes the handle values its worker's command line names touches no pipe of the worker.
TEST(WindowsIsolatedRun, ABodyThatWritesOnOrClosesTheGivenHandlesTouchesNoPipe) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--isolate"}, std::vector<std::string>{"--jobs", "2"}}) {
        const Session session =
            RunQuorun("channel", options, {"test.run Channel.Hostile"}, kChannelModule);
        EXPECT_EQ(
            MaskTrace(session.out),
            JoinLines({"Running tests (Channel.Hostile):", "--------------------------------"}) +
                Running("Channel.Hostile.WritesOnAndClosesTheGivenHandles") +
                Log("Channel.Hostile.WritesOnAndClosesTheGivenHandles") +
                Running("Channel.Hostile.After") + Log("Channel.Hostile.After") +
                JoinLines({"", "Total Test Time: <time>", "",
                           "Test Summary:", "    2 test(s) were run.", "    0 test(s) failed."}))
            << options[0];
        EXPECT_EQ(session.status, 0u) << options[0] << "\n" << session.err;
    }
}

// A session that crashed or was killed leaves its private copies of a module behind; the next
// session that copies the module deletes those whose process runs no more, and nothing else.
TEST(WindowsIsolatedRun, ASessionDeletesTheCopiesOfAModuleThatEndedSessionsLeft) {
    const std::string module = kChannelModule;
    const std::size_t dot = module.rfind('.');
    ASSERT_NE(dot, std::string::npos) << module;
    const std::string stem = module.substr(0, dot);
    const std::string extension = module.substr(dot);
    // Process ids are multiples of four: this one names no process.
    const std::string gone = stem + ".live-4294967293-7" + extension;
    const std::vector<std::string> kept = {
        stem + ".live-" + std::to_string(GetCurrentProcessId()) + "-7" + extension,
        stem + ".live-4294967293-7" + extension + ".old",
        stem + ".live-4294967293-x" + extension,
        stem + ".live-4294967293" + extension,
        stem + ".live-4294967293-7-1" + extension,
        stem + "-other.live-4294967293-7" + extension,
    };
    for (const std::string& file : kept) {
        std::ofstream(file, std::ios::binary) << "kept";
    }
    std::ofstream(gone, std::ios::binary) << "left behind";
    const Session session = RunQuorun("leftovers", {}, {"test.list"}, kChannelModule);
    EXPECT_EQ(session.status, 0u) << session.err;
    EXPECT_EQ(GetFileAttributesW(Wide(gone).c_str()), INVALID_FILE_ATTRIBUTES) << gone;
    for (const std::string& file : kept) {
        EXPECT_NE(GetFileAttributesW(Wide(file).c_str()), INVALID_FILE_ATTRIBUTES) << file;
        DeleteFileW(Wide(file).c_str());
    }
    DeleteFileW(Wide(gone).c_str());
}

} // namespace

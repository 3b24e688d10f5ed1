// Isolated runs: a body that crashes, exits or hangs ends only its worker and its own case;
// everything else reads exactly as a run in the session's process, serial or spread over
// workers.
#include "ChildProcess.h"
#include "FileText.h"
#include "HostFiles.h"
#include "TraceMask.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using host_files::kIsolationModule;
using host_files::Quorun;
using testsupport::JoinLines;
using testsupport::MaskTrace;

ProcessResult RunQuorun(const std::vector<std::string>& inOptions,
                        const std::vector<std::string>& inLines) {
    std::vector<std::string> arguments = {"--module", kIsolationModule};
    arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
    arguments.push_back("--");
    arguments.insert(arguments.end(), inLines.begin(), inLines.end());
    return ChildProcess(Quorun(arguments)).Run();
}

using testsupport::ReadFile;

// The log of one case: its lines after the "Running: " line and what the body wrote.
std::string Log(const std::string& inPath, const std::string& inOutcome = "") {
    return JoinLines({"Test: root." + inPath, "Elapsed Time: <time>"}) +
           (inOutcome.empty() ? "" : inOutcome + "\r\n") + "\r\n";
}

std::string Running(const std::string& inPath) {
    return "Running: " + inPath + "\r\n";
}

TEST(IsolatedRun, ACrashOrAnExitEndsOnlyItsCaseAndTheRunGoesOn) {
    const std::string report = std::string(QUORUN_SCRATCH_FOLDER) + "/isolated-ends.xml";
    const ProcessResult result =
        RunQuorun({"--isolate", "--junit", report}, {"test.run Isolation.Ends"});
    const std::string expected =
        JoinLines({"Running tests (Isolation.Ends):", "-------------------------------"}) +
        Running("Isolation.Ends.Passes") + Log("Isolation.Ends.Passes") +
        Running("Isolation.Ends.Crashes") + "written before the crash\n" +
        Log("Isolation.Ends.Crashes", "the test's process ended: SIGSEGV (segmentation fault)") +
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
    EXPECT_EQ(MaskTrace(result.out), expected);
    EXPECT_EQ(result.err,
              JoinLines({"quorun: SIGSEGV (segmentation fault) while root.Isolation.Ends.Crashes "
                         "was running; the run goes on",
                         "quorun: the test's process exited with status 3 while "
                         "root.Isolation.Ends.Exits was running; the run goes on",
                         "quorun: SIGABRT (aborted) while root.Isolation.Ends.Aborts was running; "
                         "the run goes on"}) +
                  "stderr line\n");
    EXPECT_EQ(result.ExitCode(), 1);

    const std::string xml = ReadFile(report);
    for (const char* element :
         {"<error type=\"signal\" message=\"the test&apos;s process ended: SIGSEGV (segmentation "
          "fault)\">",
          "<error type=\"exit\" message=\"the test&apos;s process exited with status 3\">",
          "<error type=\"signal\" message=\"the test&apos;s process ended: SIGABRT (aborted)\">",
          "<failure type=\"TestFailure\" message=\"1 + 1 == 3; file: ",
          "tests=\"7\" failures=\"1\" errors=\"3\""}) {
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    }
}

// The worker is told to end first (what its body says then shows with its case), and killed
// a moment later when it does not.
TEST(IsolatedRun, ACaseOverTheTimeoutEndsItsWorkerAndTheNextCaseRuns) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result =
        RunQuorun({"--isolate", "--timeout", "1"}, {"test.run Isolation.Hang"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(MaskTrace(result.out),
              JoinLines({"Running tests (Isolation.Hang):", "-------------------------------"}) +
                  Running("Isolation.Hang.Hangs") + "asked to end\n" +
                  Log("Isolation.Hang.Hangs", "the test exceeded the timeout of 1 s") +
                  Running("Isolation.Hang.HangsDeaf") +
                  Log("Isolation.Hang.HangsDeaf", "the test exceeded the timeout of 1 s") +
                  Running("Isolation.Hang.After") + Log("Isolation.Hang.After") +
                  JoinLines({"", "Total Test Time: <time>", "",
                             "Test Summary:", "    3 test(s) were run.", "    2 test(s) failed.",
                             "    Failed tests:", "        root.Isolation.Hang.Hangs",
                             "        root.Isolation.Hang.HangsDeaf"}));
    EXPECT_EQ(result.err,
              JoinLines({"quorun: root.Isolation.Hang.Hangs exceeded 1 s; the run goes on",
                         "quorun: root.Isolation.Hang.HangsDeaf exceeded 1 s; the run goes on"}));
    EXPECT_EQ(result.ExitCode(), 1);
    // 1 s each, and a second more for the deaf one.
    EXPECT_LT(took, std::chrono::milliseconds(5000));
}

// A JUnit report without what differs from run to run: times, the time stamps, the host.
std::string MaskReport(const std::string& inXml) {
    return std::regex_replace(inXml, std::regex(R"re(( time|timestamp|hostname)="[^"]*")re"),
                              "$1=\"<masked>\"");
}

// Whatever does not end a process reads the same in one process, in one worker and in several,
// in the trace and in the JUnit report: failures (several recorded ones, texts with line
// breaks of their own), stops of every kind, what a body writes, exact case runs.
TEST(IsolatedRun, TheTraceEqualsTheTraceOfARunInTheSessionsProcess) {
    const std::vector<std::string> lines = {
        "test.run Isolation.Stop",        "test.run Isolation.Error",
        "test.run Isolation.Unknown",     "test.run Isolation.Ends.Writes",
        "test.case Isolation.Ends.Fails", "test.run Isolation.Slow",
        "test.run Isolation.Outcomes"};
    const std::string report = std::string(QUORUN_SCRATCH_FOLDER) + "/isolated-equal.xml";
    const ProcessResult plain = RunQuorun({"--no-isolate", "--junit", report}, lines);
    EXPECT_EQ(plain.ExitCode(), 1);
    EXPECT_NE(plain.out.find("Test sequence terminated!"), std::string::npos);
    const std::string plainReport = MaskReport(ReadFile(report));
    EXPECT_NE(plainReport.find("message=\"1 == 2; file: "), std::string::npos) << plainReport;
    const std::vector<std::vector<std::string>> isolatedOptions = {
        {"--isolate"}, {"--jobs", "3"}, {"-j", "auto"}};
    for (std::vector<std::string> options : isolatedOptions) {
        options.insert(options.end(), {"--junit", report});
        const ProcessResult isolated = RunQuorun(options, lines);
        EXPECT_EQ(MaskTrace(isolated.out), MaskTrace(plain.out)) << options[0];
        EXPECT_EQ(isolated.ExitCode(), plain.ExitCode()) << options[0];
        EXPECT_EQ(MaskReport(ReadFile(report)), plainReport) << options[0];
    }
}

// Workers that crash one after the other, also just as the session gives them more cases, and
// workers that take over the cases of a crashed one: the session lives on, every case runs once
// in tree order, each crash is told.
TEST(IsolatedRun, WorkersThatCrashOftenEndOnlyTheirCases) {
    const ProcessResult result = ChildProcess(Quorun({"--module", host_files::kCrashingOftenModule,
                                                      "--jobs", "4", "test.run Often"}))
                                     .Run();
    const ProcessResult serial = ChildProcess(Quorun({"--module", host_files::kCrashingOftenModule,
                                                      "--isolate", "test.run Often"}))
                                     .Run();
    EXPECT_EQ(MaskTrace(result.out), MaskTrace(serial.out));
    EXPECT_EQ(result.ExitCode(), 1) << result.err;
    EXPECT_NE(result.out.find("    2000 test(s) were run.\r\n    50 test(s) failed.\r\n"),
              std::string::npos)
        << result.out;
    const std::regex told(
        "quorun: SIGSEGV \\(segmentation fault\\) while root\\.Often\\.Crashes\\.c"
        "[0-9]{2}[13579]9 was running; the run goes on\r\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(result.err.begin(), result.err.end(), told),
                            std::sregex_iterator()),
              50)
        << result.err;
}

// The worker's end is seen although a process its body started still holds the worker's
// pipes: the case crashed, and the run does not wait for that process.
TEST(IsolatedRun, ACrashIsSeenWhileAHelperOfTheBodyLivesOn) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result =
        ChildProcess(Quorun({"--module", host_files::kCrashingOftenModule, "--isolate", "--timeout",
                             "10", "test.run Held"}))
            .Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_NE(result.out.find("the test's process ended: SIGSEGV (segmentation fault)\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, JoinLines({"quorun: SIGSEGV (segmentation fault) while "
                                     "root.Held.CrashesWhileAHelperHoldsItsPipes was running; the "
                                     "run goes on"}));
    EXPECT_EQ(result.ExitCode(), 1);
}

TEST(IsolatedRun, JobsRunCasesAtOnceAndNameTheWallTime) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = RunQuorun({"--jobs", "4"}, {"test.run Isolation.Slow"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.ExitCode(), 0);
    // Four cases of 300 ms each.
    EXPECT_LT(took, std::chrono::milliseconds(1100));
    EXPECT_TRUE(std::regex_match(
        result.err, std::regex("quorun: 4 cases in [0-9]+\\.[0-9]{3} s on 4 workers\r\n")))
        << result.err;
    EXPECT_NE(result.out.find("    4 test(s) were run.\r\n"), std::string::npos) << result.out;
}

// The workers a run starts together load the modules at once, and the run begins with the first
// that is ready; one that cannot load, or ends before it is ready, while another runs cases is an
// error of the run all the same: said once, status 2, never a hang. Which worker loads is a race:
// the run ends before its first case or at the case it was running.
TEST(IsolatedRun, AWorkerThatCannotLoadWhileAnotherRunsIsAnErrorOfTheRun) {
    const struct {
        std::string module;
        std::string error;
    } cases[] = {
        {host_files::kFirstLoadsFactoryModule,
         "the test worker cannot run: this module loads in two processes only"},
        {host_files::kFirstLoadsModule,
         "the test worker ended before it was ready: SIGABRT (aborted)"},
    };
    for (const auto& example : cases) {
        const std::string marks = std::string(QUORUN_SCRATCH_FOLDER) + "/first-loads";
        std::filesystem::remove_all(marks);
        std::filesystem::create_directory(marks);
        const ProcessResult result =
            ChildProcess(Quorun({"--jobs", "4", "--module", example.module, "test.run FirstLoads"}))
                .Environment("QUORUN_TEST_LOAD_MARKS", marks)
                .Run();
        EXPECT_EQ(result.ExitCode(), 2) << example.module;
        // A worker's own words on its standard error (an exception that ended it) come first.
        const std::string line = "quorun: error in command 'test.run': " + example.error + "\r\n";
        EXPECT_EQ(result.err.find("quorun: "), result.err.size() - line.size()) << result.err;
        EXPECT_EQ(result.err.substr(result.err.size() - std::min(line.size(), result.err.size())),
                  line);
        if (!result.out.empty()) {
            EXPECT_NE(result.out.find("the test was not run: " + example.error + "\r\n"),
                      std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("Test sequence terminated!"), std::string::npos)
                << result.out;
        }
    }
}

// The "Running: " lines of a trace, in order.
std::vector<std::string> RunningLines(const std::string& inTrace) {
    std::vector<std::string> lines;
    const std::regex running("Running: [^\r]*");
    for (auto it = std::sregex_iterator(inTrace.begin(), inTrace.end(), running);
         it != std::sregex_iterator(); ++it) {
        lines.push_back(it->str());
    }
    return lines;
}

// The order is a fixed function of the seed (and of the whole tree the run draws it over: a case
// added to the module changes it): the same on every platform and however many workers run the
// cases; the trace shows the order the cases ran in.
TEST(IsolatedRun, ShuffleRunsTheSiblingsInTheOrderOfTheSeed) {
    const std::vector<std::string> seedOne = {
        "Running: Isolation.Slow.One", "Running: Isolation.Slow.Four",
        "Running: Isolation.Slow.Three", "Running: Isolation.Slow.Two"};
    const ProcessResult serial =
        RunQuorun({"--shuffle", "--seed", "1"}, {"test.run Isolation.Slow"});
    EXPECT_EQ(RunningLines(serial.out), seedOne);
    EXPECT_EQ(serial.err, "");
    const ProcessResult spread =
        RunQuorun({"--shuffle", "--seed=1", "--jobs", "3"}, {"test.run Isolation.Slow"});
    EXPECT_EQ(RunningLines(spread.out), seedOne);
    EXPECT_EQ(MaskTrace(spread.out), MaskTrace(serial.out));

    // Without a seed one is drawn and shown first; given again, it gives the same order.
    const ProcessResult drawn = RunQuorun({"--shuffle"}, {"test.run Isolation.Ends"});
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(drawn.err, seed, std::regex("^quorun: --seed ([0-9]+)\r\n")))
        << drawn.err;
    const ProcessResult again =
        RunQuorun({"--shuffle", "--seed", seed[1].str()}, {"test.run Isolation.Ends"});
    EXPECT_EQ(RunningLines(again.out), RunningLines(drawn.out));
    EXPECT_EQ(RunningLines(drawn.out).size(), 7u);
    EXPECT_EQ(drawn.ExitCode(), 1);
}

// A worker that is gone while the session sends it more cases costs the session nothing: the
// write's broken pipe is no signal that ends the session. Where the session's sending stands
// when the worker crashes differs from round to round; the reports make the session's turn per
// case longer than the worker's, so that the worker is well ahead.
TEST(IsolatedRun, AWorkerThatCrashedWhileMoreCasesWereSentToItEndsOnlyItsCase) {
    const std::string reports = std::string(QUORUN_SCRATCH_FOLDER) + "/crash-among-many";
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // SIGPIPE as a shell leaves it (the tests' children have it ignored).
        const ProcessResult result =
            ChildProcess(
                Quorun({"--module", host_files::kCrashAmongManyModule, "--isolate", "--junit",
                        reports + ".xml", "--json", reports + ".json", "test.run CrashAmongMany"}))
                .Setup([] { std::signal(SIGPIPE, SIG_DFL); })
                .Run();
        EXPECT_EQ(result.err, JoinLines({"quorun: SIGSEGV (segmentation fault) while "
                                         "root.CrashAmongMany.C1260 was running; the "
                                         "run goes on"}));
        EXPECT_NE(result.out.find("    600 test(s) were run.\r\n    1 test(s) failed.\r\n"),
                  std::string::npos);
        EXPECT_EQ(result.ExitCode(), 1);
    }
}

TEST(IsolatedRun, BadRunOptionsAreUsageErrors) {
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--jobs", "0"}, "--jobs needs a number of workers from 1 on or 'auto', not '0'"},
        {{"--jobs", "many"}, "--jobs needs a number of workers from 1 on or 'auto', not 'many'"},
        {{"-j"}, "--jobs needs a number of workers or 'auto'"},
        {{"-j2", "--jobs=3"}, "--jobs may be given only once"},
        {{"--isolate", "--no-isolate"}, "--isolate or --no-isolate may be given only once"},
        {{"--isolate", "--isolate"}, "--isolate or --no-isolate may be given only once"},
        {{"--jobs", "2", "--no-isolate"},
         "--jobs runs cases in isolated workers and cannot be combined with --no-isolate"},
        {{"--no-isolate", "--shuffle"},
         "--shuffle runs cases in isolated workers and cannot be combined with --no-isolate"},
        {{"--shuffle", "--shuffle"}, "--shuffle may be given only once"},
        {{"--seed", "5"}, "--seed chooses the order of --shuffle and needs it"},
        {{"--shuffle", "--seed", "18446744073709551616"},
         "--seed needs a number from 0 to 18446744073709551615, not '18446744073709551616'"},
        {{"--shuffle", "--seed=-1"},
         "--seed needs a number from 0 to 18446744073709551615, not '-1'"},
        {{"--shuffle", "--seed"}, "--seed needs a number"},
        {{"--shuffle", "--seed", "1", "--seed", "2"}, "--seed may be given only once"},
    };
    for (const auto& example : cases) {
        // The options last, so that a missing value is missing indeed.
        std::vector<std::string> arguments = {"--module", kIsolationModule,
                                              "test.run Isolation.Ends.Passes"};
        arguments.insert(arguments.end(), example.options.begin(), example.options.end());
        const ProcessResult result = ChildProcess(Quorun(arguments)).Run();
        EXPECT_EQ(result.out, "") << example.message;
        EXPECT_EQ(result.err, JoinLines({"quorun: " + example.message + " (try 'quorun --help')"}));
        EXPECT_EQ(result.ExitCode(), 2) << example.message;
    }
}

} // namespace

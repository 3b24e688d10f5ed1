// Interrupts of an isolated run: the first stops it after the running case; the second kills
// the workers and ends the run at once with a whole trace, after which a batch session ends
// with status 130 and an interactive one shows its prompt again, its modules and history kept.
// The interrupts are SIGINT sent to quorun with kill(), by a test body (its worker's parent is
// the session) or by the test itself, each once the one before it has been taken.
#include "ChildProcess.h"
#include "FileText.h"
#include "HostFiles.h"
#include "TerminalProcess.h"
#include "TraceMask.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using host_files::kInterruptModule;
using host_files::Quorun;
using testsupport::JoinLines;
using testsupport::MaskTrace;

const std::string kInterrupted = "the test's process was ended: the run was interrupted";
const std::string kSaysSo = "quorun: a second interrupt ended the run and its test workers";
const std::string kPrompt = "quorun> ";

std::string Running(const std::string& inPath) {
    return "Running: " + inPath + "\r\n";
}

std::string Log(const std::string& inPath, const std::string& inOutcome = "") {
    return JoinLines({"Test: root." + inPath, "Elapsed Time: <time>"}) +
           (inOutcome.empty() ? "" : inOutcome + "\r\n") + "\r\n";
}

std::string Heading(const std::string& inPath) {
    const std::string line = "Running tests (" + inPath + "):";
    return JoinLines({line, std::string(line.size(), '-')});
}

// "Test sequence terminated!" and the summary of a run that stopped at inFailed.
std::string Stopped(int inRun, const std::string& inFailed) {
    return JoinLines({"Test sequence terminated!", "", "Total Test Time: <time>", "",
                      "Test Summary:", "    " + std::to_string(inRun) + " test(s) were run.",
                      "    1 test(s) failed.", "    Failed tests:", "        root." + inFailed});
}

// The serial run that the second interrupt ends in its second case.
const std::string kSerialTrace =
    Heading("SecondInterrupt.Serial") + Running("SecondInterrupt.Serial.Twice") +
    "written before the interrupts\n" + "traced before the interrupts\r\n" +
    Log("SecondInterrupt.Serial.Twice", kInterrupted) + Stopped(1, "SecondInterrupt.Serial.Twice");

// A batch session ends after the run the second interrupt ended: the run after it never starts.
TEST(SecondInterrupt, EndsTheWorkersAndTheRunAndThenABatchSessionWithStatus130) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string line;
        std::string trace;
        std::string errors; // a regular expression
    } cases[] = {
        {"serial",
         {"--isolate"},
         "test.run SecondInterrupt.Serial",
         kSerialTrace,
         kSaysSo + "\r\n"},
        {"repeated",
         {"--isolate", "--repeat", "3"},
         "test.run SecondInterrupt.Serial",
         kSerialTrace,
         kSaysSo + "\r\n"},
        {"every signal blocked and threads running",
         {"--isolate"},
         "test.run SecondInterrupt.Hostile",
         Heading("SecondInterrupt.Hostile") +
             Running("SecondInterrupt.Hostile.BlocksSignalsAndSpawnsThreads") +
             Log("SecondInterrupt.Hostile.BlocksSignalsAndSpawnsThreads", kInterrupted) +
             Stopped(1, "SecondInterrupt.Hostile.BlocksSignalsAndSpawnsThreads"),
         kSaysSo + "\r\n"},
        // The case the trace waits for is ended; the two that other workers ran are discarded.
        {"jobs",
         {"--jobs", "3"},
         "test.run SecondInterrupt.Jobs",
         Heading("SecondInterrupt.Jobs") + Running("SecondInterrupt.Jobs.Waits") +
             Log("SecondInterrupt.Jobs.Waits", kInterrupted) +
             Stopped(1, "SecondInterrupt.Jobs.Waits"),
         "quorun: 1 case in [0-9]+\\.[0-9]{3} s on 3 workers\r\n" + kSaysSo + "\r\n"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const std::string report = host_files::kScratchFolder + "/second-interrupt-" +
                                   std::to_string(&example - cases) + ".xml";
        std::vector<std::string> arguments = {"--module", kInterruptModule, "--junit", report};
        arguments.insert(arguments.end(), example.options.begin(), example.options.end());
        arguments.insert(arguments.end(), {"--", example.line, "test.run SecondInterrupt.Passes"});
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = ChildProcess(Quorun(arguments)).Run();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(MaskTrace(result.out), example.trace);
        EXPECT_TRUE(std::regex_match(result.err, std::regex(example.errors))) << result.err;
        EXPECT_EQ(result.ExitCode(), 130);
        // The report is finished as at any end of a session, the ended case an error of its own.
        const std::string xml = testsupport::ReadFile(report);
        EXPECT_NE(xml.find("<error type=\"interrupt\" message=\"the test&apos;s process was ended: "
                           "the run was interrupted\">the test&apos;s process was ended: the run "
                           "was interrupted</error>"),
                  std::string::npos)
            << xml;
        EXPECT_EQ(xml.find("SecondInterrupt.Passes"), std::string::npos) << xml;
        EXPECT_EQ(xml.substr(xml.size() - std::min<std::size_t>(xml.size(), 14)),
                  "</testsuites>\n");
    }
}

// Two interrupts while the workers load their modules: the run ends before its first case, with
// no trace and no report of its own (nor the wall-time line of --jobs).
TEST(SecondInterrupt, WhileTheWorkersLoadEndsTheRunBeforeItsFirstCase) {
    const std::vector<std::vector<std::string>> optionSets = {{"--isolate"}, {"--jobs", "2"}};
    for (const std::vector<std::string>& options : optionSets) {
        SCOPED_TRACE(options[0]);
        const std::string report = host_files::kScratchFolder + "/second-interrupt-at-load.xml";
        std::vector<std::string> arguments = {"--module", host_files::kInterruptAtLoadModule,
                                              "--junit", report};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"--", "test.run InterruptAtLoad", "test.run Nope"});
        const ProcessResult result = ChildProcess(Quorun(arguments)).Run();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, kSaysSo + "\r\n");
        EXPECT_EQ(result.ExitCode(), 130);
        EXPECT_EQ(testsupport::ReadFile(report),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n</testsuites>\n");
    }
}

// Lines read from a pipe make a batch session too.
TEST(SecondInterrupt, EndsASessionThatReadsItsLinesFromAPipe) {
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kInterruptModule, "--isolate"}))
            .Input("test.run SecondInterrupt.Serial\ntest.run SecondInterrupt.Passes\n")
            .Run();
    EXPECT_EQ(MaskTrace(result.out), kSerialTrace);
    EXPECT_EQ(result.err, kSaysSo + "\r\n");
    EXPECT_EQ(result.ExitCode(), 130);
}

// The event stream and the TAP report name the outcome too, and the stream fits its schema.
TEST(SecondInterrupt, IsAnInterruptOutcomeInTheEventStreamAndTheTapReport) {
    const std::string events = host_files::kScratchFolder + "/second-interrupt.json";
    const std::string tap = host_files::kScratchFolder + "/second-interrupt.tap";
    const ProcessResult result =
        ChildProcess(Quorun({"--isolate", "--module", kInterruptModule, "--json", events, "--tap",
                             tap, "test.run SecondInterrupt.Serial"}))
            .Run();
    EXPECT_EQ(result.ExitCode(), 130) << result.err;
    const std::string command =
        "python3 '" QUORUN_EVENTS_VALIDATOR "' '" QUORUN_EVENTS_SCHEMA "' '" + events + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string stream = std::regex_replace(
        testsupport::ReadFile(events), std::regex(R"("microseconds":\d+)"), "\"microseconds\":0");
    EXPECT_NE(
        stream.find(R"({"event":"case-ended","run":0,"casePath":"SecondInterrupt.Serial.Twice",)"
                    R"("qualifiedPath":"root.SecondInterrupt.Serial.Twice","outcome":"interrupt",)"
                    R"j("microseconds":0,"text":"the test's process was ended: the run was )j"
                    R"j(interrupted"})j"
                    "\n"
                    R"({"event":"run-ended","run":0,"tests":1,"failed":1,"completed":true})"),
        std::string::npos)
        << stream;
    EXPECT_EQ(testsupport::ReadFile(tap), "TAP version 13\n"
                                          "not ok 1 - SecondInterrupt.Serial.Twice\n"
                                          "  ---\n"
                                          "  outcome: interrupt\n"
                                          "  message: \"the test's process was ended: the run was "
                                          "interrupted\"\n"
                                          "  ...\n"
                                          "1..1\n");
}

// One interrupt alone stops the run after the running case, and the session goes on.
TEST(SecondInterrupt, TheFirstAloneStopsTheIsolatedRunAfterTheRunningCase) {
    const ProcessResult result =
        ChildProcess(Quorun({"--module", kInterruptModule, "--isolate",
                             "test.run SecondInterrupt.Once", "test.run SecondInterrupt.Passes"}))
            .Run();
    EXPECT_EQ(MaskTrace(result.out),
              Heading("SecondInterrupt.Once") + Running("SecondInterrupt.Once.Stops") +
                  Log("SecondInterrupt.Once.Stops") +
                  JoinLines({"Test sequence terminated!", "", "Total Test Time: <time>", "",
                             "Test Summary:", "    1 test(s) were run.", "    0 test(s) failed."}) +
                  Heading("SecondInterrupt.Passes") + Running("SecondInterrupt.Passes.Quickly") +
                  Log("SecondInterrupt.Passes.Quickly") +
                  JoinLines({"", "Total Test Time: <time>", "",
                             "Test Summary:", "    1 test(s) were run.", "    0 test(s) failed."}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 130);
}

// Whether inSignal is pending for the process inProcess as a whole.
bool Pending(pid_t inProcess, int inSignal) {
    std::ifstream status("/proc/" + std::to_string(inProcess) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0) {
            return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (inSignal - 1) & 1) != 0;
        }
    }
    return false;
}

// Sends SIGINT to inProcess and waits until it has been taken.
void Interrupt(pid_t inProcess) {
    ASSERT_EQ(::kill(inProcess, SIGINT), 0);
    for (int waited = 0; waited < 10000 && Pending(inProcess, SIGINT); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// At a terminal (where runs are isolated by default) the session shows its prompt again: a
// third interrupt there cancels the line as ever, the modules still run their tests and the
// history still holds the lines typed before.
TEST(SecondInterrupt, AtATerminalShowsThePromptAgainWithTheSessionKept) {
    TerminalProcess quorun(Quorun({"--module", kInterruptModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run SecondInterrupt.Waits\r");
    ASSERT_TRUE(quorun.ReadUntil("interrupt ", position)) << quorun.Transcript();
    std::size_t end = position;
    ASSERT_TRUE(quorun.ReadUntil("\r\n", end)) << quorun.Transcript();
    const pid_t session =
        static_cast<pid_t>(std::stol(quorun.Transcript().substr(position, end - 2 - position)));
    Interrupt(session);
    Interrupt(session);
    // The worker's standard error is the session's own, written as the body runs: where it
    // shows among the trace's lines is not promised.
    const std::string prompted = kSaysSo + "\r\r\n" + kPrompt;
    ASSERT_TRUE(quorun.ReadUntil(prompted, position)) << quorun.Transcript();
    const std::string logStart = "Test: root.SecondInterrupt.Waits.ForTheUser";
    const std::size_t log = quorun.Transcript().find(logStart);
    ASSERT_NE(log, std::string::npos) << quorun.Transcript();
    // The terminal adds a CR to each line end; failures are red.
    const std::string red = "\x1b[31m";
    const std::string plain = "\x1b[0m";
    EXPECT_EQ(MaskTrace(quorun.Transcript().substr(log, position - log)),
              logStart + "\r\r\nElapsed Time: <time>\r\r\n" + red + kInterrupted + plain +
                  "\r\r\n\r\r\nTest sequence terminated!\r\r\n\r\r\nTotal Test Time: "
                  "<time>\r\r\n\r\r\nTest Summary:\r\r\n    1 test(s) were run.\r\r\n" +
                  red + "    1 test(s) failed." + plain + "\r\r\n" + red +
                  "    Failed tests:" + plain + "\r\r\n" + red +
                  "        root.SecondInterrupt.Waits.ForTheUser" + plain + "\r\r\n" + prompted);

    quorun.Send("test.run Sec");
    ASSERT_TRUE(quorun.ReadUntil("Sec", position)) << quorun.Transcript();
    quorun.Send("\x03");
    ASSERT_TRUE(quorun.ReadUntil("^C\r\n" + kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run SecondInterrupt.Passes\r");
    ASSERT_TRUE(quorun.ReadUntil("    1 test(s) were run.\r\r\n", position)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    // Two lines back in the history: the run the interrupts ended (the editor redraws only the
    // end of the line that differs).
    quorun.Send("\x1b[A");
    ASSERT_TRUE(quorun.ReadUntil("test.run SecondInterrupt.Passes", position))
        << quorun.Transcript();
    quorun.Send("\x1b[A");
    ASSERT_TRUE(quorun.ReadUntil("Waits\x1b[K", position)) << quorun.Transcript();
    quorun.Send("\x03");
    ASSERT_TRUE(quorun.ReadUntil("^C\r\n" + kPrompt, position)) << quorun.Transcript();
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 130) << quorun.Transcript();
}

// A user who presses Ctrl-C again and again keeps the session: the interrupts after the second
// are passed over while the run ends, and cancel the line at the prompt.
TEST(SecondInterrupt, AgainAndAgainStillShowsThePromptAgain) {
    TerminalProcess quorun(Quorun({"--module", kInterruptModule}));
    std::size_t position = 0;
    ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
    quorun.Send("test.run SecondInterrupt.Hammered\r");
    // The two come in either order.
    std::size_t said = position;
    ASSERT_TRUE(quorun.ReadUntil(kSaysSo, said)) << quorun.Transcript();
    ASSERT_TRUE(quorun.ReadUntil("hammered", position)) << quorun.Transcript();
    position = std::max(position, said);
    // The prompt's answer to the last interrupts may still be on its way and cancel what is
    // typed next: the line is typed again until it runs (each try ends at a prompt).
    bool ran = false;
    for (int tries = 0; tries < 5 && !ran; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t before = position;
        quorun.Send("test.run SecondInterrupt.Passes\r");
        ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
        const std::size_t shown = quorun.Transcript().find("    1 test(s) were run.\r\r\n", before);
        if (shown != std::string::npos) {
            ran = true;
            position = shown;
            ASSERT_TRUE(quorun.ReadUntil(kPrompt, position)) << quorun.Transcript();
        }
    }
    ASSERT_TRUE(ran) << quorun.Transcript();
    quorun.Send("exit\r");
    const ProcessResult result = quorun.Wait();
    EXPECT_EQ(result.ExitCode(), 130) << quorun.Transcript();
}

} // namespace

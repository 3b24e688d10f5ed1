// Isolated runs against bodies that are hostile to their worker: an exit handler that ends the
// worker badly after its last case, writes on and closes of the worker's descriptors, a program
// a body starts.
#include "ChildProcess.h"
#include "FileText.h"
#include "HostFiles.h"
#include "TraceMask.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using host_files::kHostileWorkerModule;
using host_files::Quorun;
using testsupport::JoinLines;
using testsupport::MaskTrace;

ProcessResult RunHostile(const std::vector<std::string>& inOptions, const std::string& inLine) {
    std::vector<std::string> arguments = {"--module", kHostileWorkerModule};
    arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
    arguments.push_back("--");
    arguments.push_back(inLine);
    return ChildProcess(Quorun(arguments)).Run();
}

// A case's "Running: " line and its log, with one outcome line or none.
std::string Case(const std::string& inPath, const std::string& inOutcome = "") {
    return JoinLines({"Running: " + inPath, "Test: root." + inPath, "Elapsed Time: <time>"}) +
           (inOutcome.empty() ? "" : inOutcome + "\r\n") + "\r\n";
}

std::string Heading(const std::string& inPath) {
    const std::string title = "Running tests (" + inPath + "):";
    return JoinLines({title, std::string(title.size(), '-')});
}

std::string Summary(const std::vector<std::string>& inCases,
                    const std::vector<std::string>& inFailed = {}) {
    std::string text = JoinLines({"", "Total Test Time: <time>", "", "Test Summary:"}) + "    " +
                       std::to_string(inCases.size()) + " test(s) were run.\r\n    " +
                       std::to_string(inFailed.size()) + " test(s) failed.\r\n";
    if (!inFailed.empty()) {
        text += "    Failed tests:\r\n";
        for (const std::string& failed : inFailed) {
            text += "        root." + failed + "\r\n";
        }
    }
    return text;
}

// The trace is the plain run's (the summary is written before the workers end); standard error
// says how the worker ended, once, and the session fails.
TEST(HostileWorker, AWorkerThatEndsBadlyAfterItsCasesFailsTheSession) {
    struct Row {
        const char* suite;
        std::vector<std::string> cases;
        const char* ending;
    };
    const Row rows[] = {
        {"AbortsAtExit", {"Leaves", "After"}, "SIGABRT (aborted)"},
        {"ExitsAtExit", {"Leaves"}, "exited with status 3"},
        {"HangsAtExit", {"Leaves"}, "killed, as it had not ended 1 s after them"},
    };
    for (const Row& row : rows) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"--isolate"}, std::vector<std::string>{"--jobs", "2"}}) {
            const std::string suite = std::string("Hostile.") + row.suite;
            const ProcessResult result = RunHostile(options, "test.run " + suite);
            std::string expected = Heading(suite);
            std::vector<std::string> paths;
            for (const std::string& name : row.cases) {
                expected += Case(suite + "." + name);
                paths.push_back(suite + "." + name);
            }
            expected += Summary(paths);
            EXPECT_EQ(MaskTrace(result.out), expected) << suite << " " << options[0];
            const std::string line =
                std::string("quorun: the test worker ended after its cases: ") + row.ending;
            if (options.size() == 1) {
                EXPECT_EQ(result.err, line + "\r\n") << suite;
            } else {
                EXPECT_EQ(result.err.rfind(line + "\r\nquorun: ", 0), 0u) << suite << result.err;
            }
            EXPECT_EQ(result.ExitCode(), 1) << suite << " " << options[0];
        }
    }
}

// A body that writes on the worker's record stream or closes it (as daemon code closes every
// descriptor) fails; one that writes on or closes the descriptors the worker was started with
// touches nothing of it. Each is its own case's, and the run goes on.
TEST(HostileWorker, ABodyThatBreaksItsRecordStreamFailsItsCaseAndTheRunGoesOn) {
    const std::string broken = "the test's process broke its record stream";
    const std::string expected =
        Heading("Hostile.Stream") + Case("Hostile.Stream.Closes", broken) +
        Case("Hostile.Stream.Writes", broken) + Case("Hostile.Stream.WritesOnThreeAndFour") +
        Case("Hostile.Stream.After") +
        Summary({"1", "2", "3", "4"}, {"Hostile.Stream.Closes", "Hostile.Stream.Writes"});
    const std::string errors =
        "quorun: " + broken +
        " while root.Hostile.Stream.Closes was running; the run goes on\r\nquorun: " + broken +
        " while root.Hostile.Stream.Writes was running; the run goes on\r\n";
    const std::string report = std::string(QUORUN_SCRATCH_FOLDER) + "/hostile-stream.xml";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--isolate", "--junit", report},
          std::vector<std::string>{"--jobs", "3", "--junit", report}}) {
        const ProcessResult result = RunHostile(options, "test.run Hostile.Stream");
        EXPECT_EQ(MaskTrace(result.out), expected) << options[0];
        EXPECT_EQ(result.err.substr(0, errors.size()), errors) << options[0];
        EXPECT_EQ(result.ExitCode(), 1) << options[0];
        const std::string xml = testsupport::ReadFile(report);
        EXPECT_NE(xml.find("<error type=\"signal\" message=\"the test&apos;s process broke its "
                           "record stream\">"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("tests=\"4\" failures=\"0\" errors=\"2\""), std::string::npos) << xml;
    }
}

// Neither the worker's pipes nor the descriptors its modules came through reach a program a
// body starts.
TEST(HostileWorker, AProgramABodyStartsInheritsNoDescriptorOfTheWorker) {
    const ProcessResult result = RunHostile({"--isolate"}, "test.run Hostile.Inherits");
    EXPECT_EQ(
        MaskTrace(result.out),
        JoinLines({"Running tests (Hostile.Inherits):", "---------------------------------",
                   "Running: Hostile.Inherits.StartsAProgram"}) +
            "looked\n" +
            JoinLines({"Test: root.Hostile.Inherits.StartsAProgram", "Elapsed Time: <time>", ""}) +
            Summary({"StartsAProgram"}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
}

// A helper process a hung body started ends with the worker that is ended for it.
TEST(HostileWorker, AHelperOfAHungBodyEndsWithItsWorker) {
    const ProcessResult result =
        RunHostile({"--isolate", "--timeout", "1"}, "test.run Hostile.Helper");
    EXPECT_NE(result.out.find("the test exceeded the timeout of 1 s\r\n"), std::string::npos)
        << result.out;
    std::smatch helper;
    ASSERT_TRUE(std::regex_search(result.out, helper, std::regex("helper ([0-9]+)\n")))
        << result.out;
    const pid_t process = static_cast<pid_t>(std::stol(helper[1].str()));
    bool gone = false;
    for (int look = 0; look < 200 && !gone; ++look) {
        gone = ::kill(process, 0) != 0 && errno == ESRCH;
        if (!gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(gone) << "the helper " << process << " outlived its worker";
    if (!gone) {
        ::kill(process, SIGKILL);
    }
}

} // namespace

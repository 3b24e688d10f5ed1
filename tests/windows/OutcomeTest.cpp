// quorun.exe seen from a Windows program: every row of the exit-status table, read with
// GetExitCodeProcess, with the exact standard output and error of the session and its JUnit
// report. Each session runs in a console of its own, so that a console event a test body sends
// reaches that session alone. The reports stay in SCRATCH: ValidateReports.cmake checks them
// against both public schemas afterwards, on the build machine.
#include "TraceText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::JoinLines;

const std::string kQuorun = QUORUN_HOST_FILE;
const std::string kModule = QUORUN_OUTCOME_MODULE;
const std::string kScratch = QUORUN_SCRATCH_FOLDER;

constexpr DWORD kSessionLimitMilliseconds = 120000;

std::wstring Wide(const std::string& inText) {
    if (inText.empty()) {
        return std::wstring();
    }
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, inText.data(), static_cast<int>(inText.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, inText.data(), static_cast<int>(inText.size()), &text[0],
                        count);
    return text;
}

// One argument quoted for CommandLineToArgvW's rules.
std::wstring Quoted(const std::wstring& inArgument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : inArgument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(character);
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::string ReadFile(const std::string& inPath) {
    std::ifstream file(inPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

HANDLE InheritableFile(const std::string& inPath, DWORD inAccess, DWORD inDisposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(inPath).c_str(), inAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       inDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct Session {
    DWORD status = 0;
    std::string out;
    std::string err;
    std::string report;
    std::string reportPath;
};

// Runs quorun.exe with the outcome module, the JUnit report at SCRATCH/NAME.xml and inArguments,
// in a new console, standard input from NUL, standard output and error to files.
Session RunQuorun(const std::string& inName, const std::vector<std::string>& inArguments) {
    Session session;
    session.reportPath = kScratch + "/" + inName + ".xml";
    const std::string outPath = kScratch + "/" + inName + ".out";
    const std::string errPath = kScratch + "/" + inName + ".err";
    std::wstring command = Quoted(Wide(kQuorun)) + L" --module " + Quoted(Wide(kModule)) +
                           L" --junit " + Quoted(Wide(session.reportPath));
    for (const std::string& argument : inArguments) {
        command += L" " + Quoted(Wide(argument));
    }
    const HANDLE input = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE,
                                        CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                        nullptr, &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(input);
    CloseHandle(output);
    CloseHandle(error);
    if (!started) {
        ADD_FAILURE() << "quorun.exe did not start: error " << startError;
        return session;
    }
    if (WaitForSingleObject(process.hProcess, kSessionLimitMilliseconds) != WAIT_OBJECT_0) {
        ADD_FAILURE() << inName << ": the session did not end; it is ended now";
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &session.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    session.out = ReadFile(outPath);
    session.err = ReadFile(errPath);
    session.report = ReadFile(session.reportPath);
    return session;
}

// The end of a run's trace: the total time and the counts.
std::string Summary(int inRun, int inFailed) {
    return JoinLines({"", "Total Test Time: <time>", "",
                      "Test Summary:", "    " + std::to_string(inRun) + " test(s) were run.",
                      "    " + std::to_string(inFailed) + " test(s) failed."});
}

// The trace of "test.run Pass", which each crashing session runs first.
std::string PassTrace() {
    return JoinLines({"Running tests (Pass):", "---------------------", "Running: Pass.Passes",
                      "Test: root.Pass.Passes", "Elapsed Time: <time>", ""}) +
           Summary(1, 0);
}

// The beginning of the run "test.run inPath" up to the "Running: " line of inCase.
std::string RunningTrace(const std::string& inPath, const std::string& inCase) {
    const std::string heading = "Running tests (" + inPath + "):";
    return JoinLines({heading, std::string(heading.size(), '-'), "Running: " + inCase});
}

struct OutcomeCase {
    const char* name;
    std::vector<std::string> arguments;
    DWORD status;
    std::string out;           // with the times masked
    std::string err;           // exact
    std::string reportElement; // what the report holds for the last case, "" for nothing
};

void PrintTo(const OutcomeCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

std::string CrashLine(const char* inCode, const char* inCase) {
    return std::string("quorun: ") + inCode + " while root.Crash." + inCase + " was running\r\n";
}

std::string CrashElement(const char* inCode) {
    return std::string("<error type=\"exception\" message=\"") + inCode + "\">" + inCode +
           "</error>";
}

const OutcomeCase kOutcomes[] = {
    {"Passed", {"test.run Pass"}, 0, PassTrace(), "", "<testcase name=\"Passes\""},
    {"Failed",
     {"test.run Fail"},
     1,
     JoinLines({"Running tests (Fail):", "---------------------", "Running: Fail.Fails",
                "Test: root.Fail.Fails", "Elapsed Time: <time>",
                "1 + 1 == 3; file: tests/windows/programs/OutcomeModule.cpp; line: 53; function: "
                "Fails",
                ""}) +
         Summary(1, 1) + JoinLines({"    Failed tests:", "        root.Fail.Fails"}),
     "",
     "<failure type=\"TestFailure\""},
    {"HostError",
     {"frobnicate"},
     2,
     "",
     "quorun: unknown command 'frobnicate' (type 'help' for the list of commands)\r\n",
     ""},
    {"NothingSelected",
     {"test.run Nothing"},
     3,
     JoinLines({"Running tests (Nothing):", "------------------------"}) + Summary(0, 0),
     "",
     ""},
    {"Exited",
     {"test.run Pass", "test.run Exit"},
     4,
     PassTrace() + RunningTrace("Exit", "Exit.Exits"),
     "quorun: the process exited while root.Exit.Exits was running\r\n",
     "<error type=\"exit\" message=\"the process exited while the test was running\">"},
    {"TimedOut",
     {"--timeout", "1", "test.run Pass", "test.run Hang"},
     124,
     PassTrace() + RunningTrace("Hang", "Hang.Sleeps"),
     "quorun: root.Hang.Sleeps exceeded 1 s\r\n",
     "<error type=\"timeout\" message=\"the test exceeded the timeout of 1 s\">"},
    {"Interrupted",
     {"test.run Interrupt"},
     130,
     JoinLines({"Running tests (Interrupt):", "--------------------------",
                "Running: Interrupt.SendsCtrlC", "Test: root.Interrupt.SendsCtrlC",
                "Elapsed Time: <time>", "", "Test sequence terminated!"}) +
         Summary(1, 0),
     "",
     "<testcase name=\"SendsCtrlC\""},
    {"Broken",
     {"test.run Break"},
     130,
     JoinLines({"Running tests (Break):", "----------------------", "Running: Break.SendsCtrlBreak",
                "Test: root.Break.SendsCtrlBreak", "Elapsed Time: <time>", "",
                "Test sequence terminated!"}) +
         Summary(1, 0),
     "",
     "<testcase name=\"SendsCtrlBreak\""},
    {"InterruptedTwice",
     {"test.run Pass", "test.run InterruptTwice"},
     0xC000013A,
     PassTrace() + RunningTrace("InterruptTwice", "InterruptTwice.SendsTwo"),
     "quorun: CTRL_C_EVENT (a second interrupt) while root.InterruptTwice.SendsTwo was "
     "running\r\n",
     "<error type=\"interrupt\" message=\"CTRL_C_EVENT (a second interrupt)\">"},
    {"AccessViolation",
     {"test.run Pass", "test.run Crash.AccessViolation"},
     0xC0000005,
     PassTrace() + RunningTrace("Crash.AccessViolation", "Crash.AccessViolation"),
     CrashLine("EXCEPTION_ACCESS_VIOLATION (access violation)", "AccessViolation"),
     CrashElement("EXCEPTION_ACCESS_VIOLATION (access violation)")},
    {"DivideByZero",
     {"test.run Pass", "test.run Crash.DivideByZero"},
     0xC0000094,
     PassTrace() + RunningTrace("Crash.DivideByZero", "Crash.DivideByZero"),
     CrashLine("EXCEPTION_INT_DIVIDE_BY_ZERO (integer division by zero)", "DivideByZero"),
     CrashElement("EXCEPTION_INT_DIVIDE_BY_ZERO (integer division by zero)")},
    {"StackOverflow",
     {"test.run Pass", "test.run Crash.StackOverflow"},
     0xC00000FD,
     PassTrace() + RunningTrace("Crash.StackOverflow", "Crash.StackOverflow"),
     CrashLine("EXCEPTION_STACK_OVERFLOW (stack overflow)", "StackOverflow"),
     CrashElement("EXCEPTION_STACK_OVERFLOW (stack overflow)")},
    {"IllegalInstruction",
     {"test.run Pass", "test.run Crash.IllegalInstruction"},
     0xC000001D,
     PassTrace() + RunningTrace("Crash.IllegalInstruction", "Crash.IllegalInstruction"),
     CrashLine("EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)", "IllegalInstruction"),
     CrashElement("EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)")},
    {"Aborted",
     {"test.run Pass", "test.run Crash.Abort"},
     134,
     PassTrace() + RunningTrace("Crash.Abort", "Crash.Abort"),
     CrashLine("SIGABRT (aborted)", "Abort"),
     "<error type=\"signal\" message=\"SIGABRT (aborted)\">SIGABRT (aborted)</error>"},
    // A body that replaced the handlers is told on standard error, and the handlers are
    // installed again before the next case, whose crash is then reported as any other.
    {"HandlersReplaced",
     {"test.run Replace"},
     0xC0000005,
     JoinLines({"Running tests (Replace):", "------------------------", "Running: Replace.Handlers",
                "Test: root.Replace.Handlers", "Elapsed Time: <time>", "",
                "Running: Replace.CrashesAfterwards"}),
     "quorun: root.Replace.Handlers replaced quorun's crash or console handlers; they are "
     "installed again\r\n"
     "quorun: EXCEPTION_ACCESS_VIOLATION (access violation) while "
     "root.Replace.CrashesAfterwards was running\r\n",
     CrashElement("EXCEPTION_ACCESS_VIOLATION (access violation)")},
};

class Outcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcome, StatusOutputAndReport) {
    const OutcomeCase& outcome = GetParam();
    const Session session = RunQuorun(outcome.name, outcome.arguments);
    const std::size_t refused = session.out.find(" was not delivered: ");
    if (refused != std::string::npos) {
        // Wine 8 delivers CTRL_C_EVENT only: GenerateConsoleCtrlEvent refuses CTRL_BREAK_EVENT.
        const std::size_t lineStart = session.out.rfind('\n', refused) + 1; // npos + 1 is 0
        GTEST_SKIP() << "this system cannot send the console event: "
                     << session.out.substr(lineStart, session.out.find('\n', refused) - lineStart);
    }
    EXPECT_EQ(session.status, outcome.status) << std::hex << "0x" << session.status;
    EXPECT_EQ(testsupport::MaskTimes(session.out), outcome.out);
    EXPECT_EQ(session.err, outcome.err);
    EXPECT_NE(session.report.find(outcome.reportElement), std::string::npos) << session.report;
}

INSTANTIATE_TEST_SUITE_P(Windows, Outcome, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<OutcomeCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

// A test that ends about when the timeout expires either passed or timed out, never both, and
// its report says the same as its status: the watchdog and the run's thread never both finish
// the report.
TEST(OutcomeRace, TimeoutAtTheEndOfATest) {
    int passed = 0;
    int timedOut = 0;
    for (int round = 0; round < 20; ++round) {
        const std::string name = "Race" + std::to_string(round);
        const Session session = RunQuorun(name, {"--timeout", "1", "test.run Race"});
        const bool passedRound = session.status == 0;
        if (passedRound) {
            ++passed;
            EXPECT_EQ(session.err, "") << name;
            EXPECT_EQ(session.report.find("<error"), std::string::npos) << name;
        } else {
            ++timedOut;
            EXPECT_EQ(session.status, 124u) << name;
            EXPECT_EQ(session.err, "quorun: root.Race.EndsAtTheLimit exceeded 1 s\r\n") << name;
            EXPECT_NE(session.report.find("<error type=\"timeout\""), std::string::npos) << name;
        }
        EXPECT_NE(session.report.find("</testsuites>\n"), std::string::npos) << name;
    }
    std::cout << passed << " rounds passed, " << timedOut << " timed out\n";
}

} // namespace

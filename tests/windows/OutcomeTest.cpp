// quorun.exe seen from a Windows program: every row of the exit-status table, read with
// GetExitCodeProcess, with the exact standard output and error of the session and its JUnit
// report. Each session runs in a console of its own, so that a console event a test body sends
// reaches that session alone. The reports stay in SCRATCH: ValidateReports.cmake checks them
// against both public schemas afterwards, on the build machine.
#include "FileText.h"
#include "TraceText.h"

#include "NewConsoleProcess.h"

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
const std::string kModuleSource = QUORUN_OUTCOME_MODULE_SOURCE;
const std::string kInitialiserCrashModule = QUORUN_INITIALISER_CRASH_MODULE;
const std::string kFactoryCrashModule = QUORUN_FACTORY_CRASH_MODULE;
const std::string kScratch = QUORUN_SCRATCH_FOLDER;

using testsupport::ReadFile;
using windows_tests::InheritableFile;
using windows_tests::kSessionLimitMilliseconds;
using windows_tests::Quoted;
using windows_tests::Wide;

struct Session {
    DWORD status = 0;
    std::string out;
    std::string err;
    std::string report;
    std::string reportPath;
};

// Where a session's report and standard streams go; an empty path is SCRATCH/NAME.xml, .out or
// .err.
struct Files {
    std::string report;
    std::string input = "NUL";
    std::string output;
    std::string error;
};

// Runs quorun.exe with the outcome module, the JUnit report and inArguments, in a new console,
// standard input from a file (NUL by default), standard output and error to files.
Session RunQuorun(const std::string& inName, const std::vector<std::string>& inArguments,
                  const Files& inFiles = Files()) {
    Session session;
    const std::string base = kScratch + "/" + inName;
    session.reportPath = inFiles.report.empty() ? base + ".xml" : inFiles.report;
    const std::string outPath = inFiles.output.empty() ? base + ".out" : inFiles.output;
    const std::string errPath = inFiles.error.empty() ? base + ".err" : inFiles.error;
    std::wstring command = Quoted(Wide(kQuorun)) + L" --module " + Quoted(Wide(kModule)) +
                           L" --junit " + Quoted(Wide(session.reportPath));
    for (const std::string& argument : inArguments) {
        command += L" " + Quoted(Wide(argument));
    }
    const windows_tests::ProcessEnd end =
        windows_tests::RunInNewConsole(inName, command, {inFiles.input, outPath, errPath});
    session.status = end.status;
    session.out = end.out;
    session.err = end.err;
    session.report = ReadFile(session.reportPath);
    return session;
}

// The number of the module source's line that holds inText, as a failed check names it.
std::string LineOf(const std::string& inText) {
    std::istringstream source(ReadFile(kModuleSource));
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(inText) != std::string::npos) {
            return std::to_string(number);
        }
    }
    return "(not in " + kModuleSource + ")";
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
                "1 + 1 == 3; file: tests/windows/programs/OutcomeModule.cpp; line: " +
                    LineOf("QUORUN_CHECK(1 + 1 == 3);") + "; function: Fails",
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
     "quorun: test.run 'Nothing' selected no test\r\n",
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
    // A crash outside a test body names what quorun was doing (here: a module's factory); the
    // report is an empty, valid document.
    {"CrashWhileInstalling",
     {"--module", kFactoryCrashModule, "test.cases"},
     0xC0000005,
     "",
     "quorun: EXCEPTION_ACCESS_VIOLATION (access violation) while the registered tests were "
     "being installed\r\n",
     "<testsuites>"},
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

// A report file that would overwrite or cut the text of a standard stream, or that cannot be
// written at any offset, is refused before anything runs (status 2); NUL takes a report like
// any file.
TEST(ReportRefusal, SameFileAsAStandardStreamOrAPipe) {
    const std::string same = kScratch + "/RefusedSameFile.txt";
    { std::ofstream(same, std::ios::binary) << "test.run Pass\n"; }
    const std::wstring pipeName =
        L"\\\\.\\pipe\\quorun-report-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1,
                                         4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string pipePath(pipeName.begin(), pipeName.end());
    const std::string refusal = "quorun: cannot write the report '";
    struct Refusal {
        const char* name;
        Files files;
        std::string reason;
    };
    const Refusal refusals[] = {
        {"SameAsOutput", {same, "NUL", same, ""}, "it is the same file as standard output"},
        {"SameAsError", {same, "NUL", "", same}, "it is the same file as standard error"},
        {"SameAsInput", {same, same, "", ""}, "it is the same file as standard input"},
        {"Pipe",
         {pipePath, "NUL", "", ""},
         "it cannot be written at any offset (a pipe or a terminal)"},
    };
    for (const Refusal& refused : refusals) {
        const Session session =
            RunQuorun(std::string("Refused") + refused.name, {"test.run Pass"}, refused.files);
        const std::string line = refusal + refused.files.report + "': " + refused.reason + "\r\n";
        EXPECT_EQ(session.status, 2u) << refused.name;
        // Standard error may be the refused file itself: its line is then all that file holds.
        EXPECT_EQ(refused.files.error == same ? ReadFile(same) : session.err, line) << refused.name;
        if (refused.files.output != same) {
            EXPECT_EQ(session.out, "") << refused.name;
        }
    }
    CloseHandle(pipe);
    const Session accepted = RunQuorun("ReportToNul", {"test.run Pass"}, {"NUL", "NUL", "", ""});
    EXPECT_EQ(accepted.status, 0u);
    EXPECT_EQ(accepted.err, "");
}

// An exception in a module's static initialiser never reaches quorun's filter: the system's
// loader catches it and the module does not load (ERROR_NOACCESS), which quorun reports as it
// reports any module that does not load.
TEST(OutcomeAtStartUp, TheLoaderCatchesACrashInAStaticInitialiser) {
    const Session session =
        RunQuorun("CrashInInitialiser", {"--module", kInitialiserCrashModule, "test.cases"});
    EXPECT_EQ(session.status, 2u);
    const std::string head = "quorun: cannot load module '" + kInitialiserCrashModule + "': ";
    const std::string tail = " (error 998)\r\n";
    EXPECT_EQ(session.err.rfind(head, 0), 0u) << session.err;
    EXPECT_TRUE(session.err.size() > head.size() + tail.size() &&
                session.err.compare(session.err.size() - tail.size(), tail.size(), tail) == 0)
        << session.err;
    EXPECT_NE(session.report.find("<testsuites>"), std::string::npos) << session.report;
}

// What this test program cannot produce under Wine 8 without a display, named where it would be
// tested: a console that takes typed keys (for Ctrl-C at the prompt) and a console window to
// close (CTRL_CLOSE_EVENT). Both are left to a Windows machine with a desktop.
TEST(ConsoleEvents, CtrlCAtThePromptAndAClosedConsole) {
    FreeConsole();
    if (!AllocConsole()) {
        GTEST_SKIP() << "no console could be made for this process: error " << GetLastError();
    }
    const HANDLE keys =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.uChar.UnicodeChar = L'x';
    DWORD written = 0;
    const bool takesKeys = WriteConsoleInputW(keys, &key, 1, &written) != 0;
    const DWORD keyError = GetLastError();
    const bool hasWindow = GetConsoleWindow() != nullptr;
    CloseHandle(keys);
    FreeConsole();
    GTEST_SKIP() << "not automated: Ctrl-C at the prompt needs a console that takes typed keys ("
                 << (takesKeys ? std::string("this one does")
                               : "WriteConsoleInputW failed with error " + std::to_string(keyError))
                 << "), CTRL_CLOSE_EVENT a console window to close ("
                 << (hasWindow ? "this one has one" : "this one has none") << ")";
}

// The lines of the console's screen buffer up to the cursor, trailing blanks dropped.
std::vector<std::wstring> ScreenLines(HANDLE inScreen) {
    std::vector<std::wstring> lines;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(inScreen, &info)) {
        return lines;
    }
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(inScreen, &row[0], static_cast<DWORD>(row.size()), COORD{0, y},
                                    &read);
        std::wstring line = row.substr(0, read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// On a console, quorun writes UTF-16 (WriteConsoleW): a name beyond ASCII shows as itself, not
// as the UTF-8 bytes read in the console's code page, and each line end starts one new line.
TEST(ConsoleOutput, NamesBeyondAsciiShowAsThemselves) {
    FreeConsole();
    if (!AllocConsole()) {
        GTEST_SKIP() << "no console could be made for this process: error " << GetLastError();
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(screen);
        FreeConsole();
        // Wine without a display makes consoles whose screen buffer cannot be written or read.
        GTEST_SKIP() << "the console made for this process has no screen buffer "
                        "(GetConsoleScreenBufferInfo failed with error "
                     << error << "): what quorun writes to a console cannot be read back";
    }
    const HANDLE input = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    std::wstring command = Quoted(Wide(kQuorun)) + L" --module " + Quoted(Wide(kModule)) + L" " +
                           Quoted(L"test.run Console");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    ASSERT_EQ(WaitForSingleObject(process.hProcess, kSessionLimitMilliseconds), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(input);
    const std::vector<std::wstring> lines = ScreenLines(screen);
    CloseHandle(screen);
    FreeConsole();
    EXPECT_EQ(status, 0u);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], L"Running tests (Console):");
    EXPECT_EQ(lines[1], L"------------------------");
    EXPECT_EQ(lines[2],
              L"Running: Console.\u00DCn\u00EFc\u00F6d\u00E9 \u03A9\u03BC\u03AD\u03B3\u03B1 "
              L"\u042E\u043D\u0438\u043A\u043E\u0434");
    EXPECT_EQ(lines[3],
              L"Test: root.Console.\u00DCn\u00EFc\u00F6d\u00E9 \u03A9\u03BC\u03AD\u03B3\u03B1 "
              L"\u042E\u043D\u0438\u043A\u043E\u0434");
    EXPECT_EQ(lines[4].rfind(L"Elapsed Time: ", 0), 0u) << lines.size();
}

} // namespace

namespace {

// The event stream and the TAP report end with the crashed case too, and the event stream's
// status is the exception's code as the parent reads it.
TEST(OutcomeReports, EndWithTheCrashedCaseAndTheExceptionCode) {
    const std::string events = kScratch + "/CrashEvents.jsonl";
    const std::string tap = kScratch + "/CrashCases.tap";
    const Session session = RunQuorun(
        "CrashReports", {"--json", events, "--tap", tap, "test.run Crash.AccessViolation"});
    EXPECT_EQ(session.status, 0xC0000005u) << std::hex << "0x" << session.status;
    const std::string stream = ReadFile(events);
    EXPECT_NE(stream.find("\"outcome\":\"exception\",\"microseconds\":"), std::string::npos)
        << stream;
    const std::string end = "{\"event\":\"session-ended\",\"status\":3221225477}\n";
    ASSERT_GE(stream.size(), end.size()) << stream;
    EXPECT_EQ(stream.substr(stream.size() - end.size()), end);
    const std::string cases = ReadFile(tap);
    EXPECT_NE(cases.find("not ok 1 - Crash.AccessViolation"), std::string::npos) << cases;
    EXPECT_NE(cases.find("  outcome: exception\n  message: \"EXCEPTION_ACCESS_VIOLATION (access "
                         "violation)\"\n  ...\n1..1\n"),
              std::string::npos)
        << cases;
}

} // namespace

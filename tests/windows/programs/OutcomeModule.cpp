// Test bodies that end a Windows session in each way quorun reports: a pass, a failure, an exit,
// a test past the timeout, Ctrl-C, and the unhandled exceptions of a crash. The outcome tests run
// one suite per session (quorun.exe in a console of its own, so that a console event reaches it
// alone) and read the session's status with GetExitCodeProcess.
#include <quorunittesting/Testing.h>
#include <quorunittesting/quorunittesting.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Sends a console event to every process of this console, or says on standard output that the
// system refused to (the outcome test then skips the case, naming the reason).
void SendConsoleEvent(DWORD inEvent, const char* inName) {
    if (!GenerateConsoleCtrlEvent(inEvent, 0)) {
        std::printf("%s was not delivered: GenerateConsoleCtrlEvent failed with error %lu\n",
                    inName, static_cast<unsigned long>(GetLastError()));
        std::fflush(stdout);
    }
}

// Long enough for the console's control handler, which runs on a thread of its own, to have
// seen the event before the body ends.
constexpr DWORD kEventDeliveryMilliseconds = 2000;

// Recursion that the compiler cannot turn into a loop: each level keeps a page of its own. The
// depth read through a volatile keeps the compiler from seeing that it never ends.
volatile int deepest = 1 << 30;

int Recurse(int inDepth) {
    volatile char page[4096];
    page[0] = static_cast<char>(inDepth);
    if (inDepth >= deepest) {
        return page[0];
    }
    return Recurse(inDepth + 1) + page[0];
}

} // namespace

QUORUN_TEST(Pass, Passes) {}

QUORUN_TEST(Fail, Fails) {
    QUORUN_CHECK(1 + 1 == 3);
}

QUORUN_TEST(Exit, Exits) {
    std::exit(7);
}

QUORUN_TEST(Hang, Sleeps) {
    Sleep(60000);
}

// Ends about when a one-second timeout expires (the watchdog ends a case between the limit and
// a tenth of a second later; the body takes between 1.0 and 1.4 s): either the test passes or
// it times out, and both the status and the report say which.
QUORUN_TEST(Race, EndsAtTheLimit) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    Sleep(1000 + static_cast<DWORD>(now.QuadPart % 400));
}

QUORUN_TEST(Interrupt, SendsCtrlC) {
    SendConsoleEvent(CTRL_C_EVENT, "CTRL_C_EVENT");
    Sleep(kEventDeliveryMilliseconds);
}

QUORUN_TEST(Interrupt, NotReached) {}

QUORUN_TEST(Break, SendsCtrlBreak) {
    SendConsoleEvent(CTRL_BREAK_EVENT, "CTRL_BREAK_EVENT");
    Sleep(kEventDeliveryMilliseconds);
}

QUORUN_TEST(Break, NotReached) {}

QUORUN_TEST(InterruptTwice, SendsTwo) {
    SendConsoleEvent(CTRL_C_EVENT, "CTRL_C_EVENT");
    Sleep(kEventDeliveryMilliseconds);
    SendConsoleEvent(CTRL_C_EVENT, "CTRL_C_EVENT");
    Sleep(60000);
}

QUORUN_TEST(Crash, AccessViolation) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

QUORUN_TEST(Crash, DivideByZero) {
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    static_cast<void>(quotient);
}

QUORUN_TEST(Crash, StackOverflow) {
    Recurse(0);
}

QUORUN_TEST(Crash, IllegalInstruction) {
    __builtin_trap();
}

QUORUN_TEST(Crash, Abort) {
    std::abort();
}

// A body that takes the process's crash handling over for itself and leaves it so.
QUORUN_TEST(Replace, Handlers) {
    SetUnhandledExceptionFilter(nullptr);
    std::signal(SIGABRT, SIG_DFL);
}

QUORUN_TEST(Replace, CrashesAfterwards) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

namespace {

void Passes(quorunittesting::TestFunction&, quorunittesting::TestContext&) {}

// A suite whose case has a name beyond ASCII, as the console shows it.
quorunittesting::Test* MakeConsoleSuite() {
    auto suite = std::make_unique<quorunittesting::TestSuite>("Console");
    suite->AddTest(
        std::make_unique<quorunittesting::TestFunction>(u"Ünïcödé Ωμέγα Юникод", &Passes));
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("Console", &MakeConsoleSuite);

// Test bodies that end a Windows session in each way quorun reports: a pass, a failure, an exit,
// a test past the timeout, Ctrl-C, and the unhandled exceptions of a crash. The outcome tests run
// one suite per session (quorun.exe in a console of its own, so that a console event reaches it
// alone) and read the session's status with GetExitCodeProcess.
#include <quorunittesting/Testing.h>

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

namespace {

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

// Ends about when a one-second timeout expires: either the test passes or it times out, and
// both the status and the report say which.
QUORUN_TEST(Race, EndsAtTheLimit) {
    Sleep(1000);
}

QUORUN_TEST(Interrupt, SendsCtrlC) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    Sleep(kEventDeliveryMilliseconds);
}

QUORUN_TEST(Interrupt, NotReached) {}

QUORUN_TEST(Break, SendsCtrlBreak) {
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
    Sleep(kEventDeliveryMilliseconds);
}

QUORUN_TEST(Break, NotReached) {}

QUORUN_TEST(InterruptTwice, SendsTwo) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    Sleep(kEventDeliveryMilliseconds);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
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

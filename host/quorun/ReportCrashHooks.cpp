/*
 * Ends a JUnit report from a signal handler or an atexit handler when the process goes down before
 * the session does. The constructor publishes the report in one process-wide atomic pointer and
 * the destructor withdraws it. Both handlers take the pointer out by exchange, so the first to
 * come writes the abort and the other finds null and leaves the report alone.
 */
#include "ReportCrashHooks.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace quorun {

namespace {

std::atomic<quorunittesting::host::JUnitReport*> activeReport{nullptr};

struct FatalSignal {
    int number;
    const char* cause;
};

const FatalSignal kFatalSignals[] = {
    {SIGSEGV, "the process received the fatal signal SIGSEGV (invalid memory access)"},
#if defined(SIGBUS)
    {SIGBUS, "the process received the fatal signal SIGBUS (bus error)"},
#endif
    {SIGFPE, "the process received the fatal signal SIGFPE (arithmetic error)"},
    {SIGILL, "the process received the fatal signal SIGILL (illegal instruction)"},
    {SIGABRT, "the process received the fatal signal SIGABRT (aborted)"},
};

const char* CauseOf(int inSignal) {
    for (const FatalSignal& fatal : kFatalSignals) {
        if (fatal.number == inSignal) {
            return fatal.cause;
        }
    }
    return "the process received a fatal signal";
}

} // namespace

ReportCrashHooks::ReportCrashHooks(quorunittesting::host::JUnitReport& inReport) {
    static bool installed = false;
    activeReport.store(&inReport);
    // Handlers are registered once per process, since an atexit registration cannot be taken back;
    // a later object only puts its own report in the pointer.
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(&ReportCrashHooks::OnExit);
    for (const FatalSignal& fatal : kFatalSignals) {
#if defined(_WIN32)
        std::signal(fatal.number, &ReportCrashHooks::OnFatalSignal);
#else
        struct sigaction action = {};
        action.sa_handler = &ReportCrashHooks::OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // The handler runs once; the signal raised again at its end takes the default action.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(fatal.number, &action, nullptr);
#endif
    }
}

ReportCrashHooks::~ReportCrashHooks() {
    activeReport.store(nullptr);
}

void ReportCrashHooks::OnFatalSignal(int inSignal) {
    if (quorunittesting::host::JUnitReport* report = activeReport.exchange(nullptr)) {
        report->Abort("signal", CauseOf(inSignal));
    }
    // The default action must be back before the raise: the process then dies of the signal
    // itself, and its parent sees that signal as the cause.
    std::signal(inSignal, SIG_DFL);
    std::raise(inSignal);
}

void ReportCrashHooks::OnExit() {
    if (quorunittesting::host::JUnitReport* report = activeReport.exchange(nullptr)) {
        report->Abort("exit", "the process exited while the test was running");
    }
}

} // namespace quorun

#pragma once

#include <quorunittesting/host/JUnitReport.h>

namespace quorun {

// Finishes the session's JUnit report when the process ends before the session does: a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or exit() called by a test body or a module.
// The running test, if any, becomes an error naming the cause; then the signal ends the process
// as it would have without the report. SIGKILL and _exit cannot be seen.
class ReportCrashHooks {
public:
    // inReport is not owned and must outlive the hooks.
    explicit ReportCrashHooks(quorunittesting::host::JUnitReport& inReport);
    ReportCrashHooks(const ReportCrashHooks&) = delete;
    ReportCrashHooks& operator=(const ReportCrashHooks&) = delete;
    // The hooks stay installed but no longer reach the report.
    ~ReportCrashHooks();

private:
    static void OnFatalSignal(int inSignal);
    static void OnExit();
};

} // namespace quorun

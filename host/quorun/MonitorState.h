#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>

namespace quorun {

class SessionReports;
class SignalSafeLine;

// What the run monitor's handlers (signals, the exit handler, the timeout) read of the session,
// and what they say with it. Written only outside the handlers, each flag before or after the
// data it guards, with a signal fence between (see Fence).
struct MonitorState {
    static constexpr std::size_t kPathCapacity = 2048; // UTF-16 units kept of the running path

    explicit MonitorState(unsigned inTimeoutSeconds) noexcept : timeoutSeconds(inTimeoutSeconds) {}
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    // The state the handlers act on: the monitor's while it lives, else null. Lock-free, so
    // that a handler may read it.
    static MonitorState* Current() noexcept;
    static void SetCurrent(MonitorState* inState) noexcept;

    // Orders the writes of a flag and the data it guards as a handler on this thread sees them.
    static void Fence() noexcept;

    // Finishes the reports, if there are any, with the running test (if any) as an error; the
    // process then ends with inStatus.
    void AbortReport(const char* inType, const char* inMessage, int inStatus) noexcept;
    // Finishes the report and names the test that exceeded the timeout on standard error; the
    // caller then ends the process with status 124.
    void ReportTimeout() noexcept;
    // The running test's path, as the handlers' diagnostics show it.
    void AppendRunningPath(SignalSafeLine& outLine) const noexcept;

    volatile std::sig_atomic_t commandRunning = 0;
    volatile std::sig_atomic_t testRunning = 0;
    volatile std::sig_atomic_t interrupted = 0;
    volatile std::sig_atomic_t atPrompt = 0;
    volatile std::sig_atomic_t promptInterrupted = 0;
    // What the host is doing outside a listing or run, while code of a module may run (a
    // static text; null when the host itself is ending).
    const char* volatile activity = nullptr;
    char16_t path[kPathCapacity] = {};
    std::size_t pathLength = 0;
    bool pathCut = false;
    const unsigned timeoutSeconds; // 0: no limit
    // The pipe an interrupt at the prompt writes to (both ends non-blocking; -1: none); set
    // before the interrupt handler is installed.
    int promptWakeRead = -1;
    int promptWakeWrite = -1;
    // The session's reports (not owned); exchanged for null by the handler that finishes them.
    std::atomic<SessionReports*> report{nullptr};
};

} // namespace quorun

#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace quorunittesting::host {
class IsolatedRun;
} // namespace quorunittesting::host

namespace quorun {

class SessionReports;
class SignalSafeLine;

// What the run monitor's handlers (signals, the exit handler, the timeout, the console's
// events, crashes) read of the session, and what they say with it. Written only outside the
// handlers, each flag before or after the data it guards. The flags are lock-free atomics, so
// that a signal handler and a handler on another thread (the timeout's watchdog, the console's
// control handler) read them alike.
struct MonitorState {
    static constexpr std::size_t kPathCapacity = 2048; // UTF-16 units kept of the running path

    explicit MonitorState(unsigned inTimeoutSeconds) noexcept : timeoutSeconds(inTimeoutSeconds) {}
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    // The state the handlers act on: the monitor's while it lives, else null. Lock-free, so
    // that a handler may read it.
    static MonitorState* Current() noexcept;
    static void SetCurrent(MonitorState* inState) noexcept;

    // Who may write the report and the running test's record. The run's thread holds them
    // while it writes (BeginReportWrite, EndReportWrite, with a release store); a handler
    // claims them before it finishes the report, so that it reads what the run's thread
    // published last and nothing is written under it. A handler on another thread waits for a
    // write in progress to end (it is short and takes no lock the run's thread may hold); one
    // that interrupted the run's thread (inInterruptedRunThread: a signal, a crash, an exit)
    // takes the report as it is, since the report's snapshots cover a write cut short. After a
    // claim the run's thread writes no more: the process ends, or the claim is given back.
    void BeginReportWrite() noexcept;
    void EndReportWrite() noexcept;
    void ClaimReport(bool inInterruptedRunThread) noexcept;
    void ReleaseReport() noexcept;

    // The thread that runs the tests (set when the handlers are installed), and whether the
    // calling thread is it.
    void MarkRunThread() noexcept { runThread.store(std::this_thread::get_id()); }
    bool OnRunThread() const noexcept { return runThread.load() == std::this_thread::get_id(); }

    // Finishes the reports, if there are any, with the running test (if any) as an error; the
    // process then ends with inStatus. The caller holds the claim (ClaimReport).
    void AbortReport(const char* inType, const char* inMessage, int inStatus) noexcept;
    // Finishes the report and names the test that exceeded the timeout on standard error; the
    // caller holds the claim and then ends the process with status 124.
    void ReportTimeout() noexcept;
    // The running test's path, as the handlers' diagnostics show it.
    void AppendRunningPath(SignalSafeLine& outLine) const noexcept;
    // An interrupt after the first one of a command: when the command's run is isolated, it
    // abandons the run (its workers are killed, the run ends at once, the session goes on)
    // and any further one is passed over until the next prompt or command; true then. False
    // when the command runs in this process: the interrupt ends the process as before.
    bool AbandonIsolatedRun() noexcept;
    // Whether an interrupt now is one of those passed over after an abandoned run.
    bool PassesOverInterrupts() const noexcept { return passOver.load() != 0; }

    std::atomic<int> commandRunning{0};
    std::atomic<int> testRunning{0};
    std::atomic<int> interrupted{0};
    std::atomic<int> atPrompt{0};
    std::atomic<int> promptInterrupted{0};
    // The isolated run of the run command in progress (not owned; null: none, or the command
    // runs in this process), and whether an interrupt abandoned it.
    std::atomic<quorunittesting::host::IsolatedRun*> isolatedRun{nullptr};
    std::atomic<int> abandoned{0};
    // Set with abandoned; cleared when the next prompt or command begins (a user who presses
    // Ctrl-C again and again while the run ends keeps the session).
    std::atomic<int> passOver{0};
    // What the host is doing outside a listing or run, while code of a module may run (a
    // static text; null when the host itself is ending).
    std::atomic<const char*> activity{nullptr};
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

private:
    enum ReportHold : int { kOpen, kWriting, kClaimed };
    std::atomic<int> reportHold{kOpen};
    std::atomic<std::thread::id> runThread{};
};

// Holds the current state's report for the run's thread while it lives (BeginReportWrite and
// EndReportWrite); nothing without a current state. Keep it around the report's own calls.
class ReportWriteScope {
public:
    ReportWriteScope() noexcept : state(MonitorState::Current()) {
        if (state != nullptr) {
            state->BeginReportWrite();
        }
    }
    ~ReportWriteScope() {
        if (state != nullptr) {
            state->EndReportWrite();
        }
    }
    ReportWriteScope(const ReportWriteScope&) = delete;
    ReportWriteScope& operator=(const ReportWriteScope&) = delete;

private:
    MonitorState* state;
};

} // namespace quorun

#pragma once

#include "MonitorState.h"
#include "SignalHandlers.h"
#include "TryObserver.h"

#include <quorunittesting/RunObserver.h>

namespace quorun {

class SessionReports;

// Watches the session from inside the library's runs, for the paths that cannot ask what is
// going on: a fatal signal in a test body, an exit from one, a test that runs past the
// timeout, an interrupt (Ctrl-C). It keeps the running test's path ready for a signal handler,
// flushes what a test body wrote with the C or C++ standard streams after the body (before the
// test's log, so that it survives a later crash), and stops the run after the current test
// when an interrupt came. It passes every test case on to the session's reports, and
// finishes them from those paths before the process ends.
//
// One at a time: the handlers it installs are process-wide and act on the monitor alive.
class RunMonitor : public TryObserver {
public:
    // inTimeoutSeconds: how long one test case may run; 0 for no limit.
    explicit RunMonitor(unsigned inTimeoutSeconds);
    // The driver whose context holds the monitor must be gone (the library terminates first).
    ~RunMonitor() override;
    RunMonitor(const RunMonitor&) = delete;
    RunMonitor& operator=(const RunMonitor&) = delete;

    // Installs the exit handler and the fatal-signal handlers for the modules' start-up (their
    // static initialisers and factories), before Install: an exit or a crash there finishes
    // the report and is named with what the host was doing.
    void WatchStartUp();
    // Installs the signal and exit handlers. The exit handler then runs before the exit-time
    // destructors of the modules loaded so far.
    void Install();

    // The reports told of every test case and finished when the process ends under a test
    // (null: none). Not owned; clear it before the reports go.
    void SetReport(SessionReports* inReport) noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const quorunittesting::TestCaseResult& inResult) override;
    void TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                         std::u16string_view inNote) override;
    // A check failed on a thread a test left running: one line on standard error, written
    // whole by one system call, so that it can come from any thread.
    void LateFailure(std::u16string_view inText) override;
    bool StopsAfterThisCase() const noexcept override;
    void ClearErrorLine() noexcept override;

    // What the host is doing while code of a module may run outside a listing or run ("the
    // modules were loading", a static text); an exit then is reported with it and ends the
    // process with status 4. Null when the host itself ends the process.
    void SetActivity(const char* inActivity) noexcept;

    // A listing or run begins (the monitor then observes the current driver's runs) or ends.
    // inIsolated (not owned; null: the command runs in this process) runs the command's runs:
    // a second interrupt then abandons it instead of ending the process.
    void BeginCommand(quorunittesting::host::IsolatedRun* inIsolated = nullptr);
    void EndCommand() noexcept;
    // True, once, when an interrupt stopped (or came during) the last command.
    bool TakeInterrupt() noexcept;
    // True, once, when a second interrupt abandoned the last command's isolated run.
    bool TakeAbandon() noexcept;

    // The line editor is waiting for a line: an interrupt cancels the line instead of ending
    // the session.
    void BeginPrompt() noexcept;
    void EndPrompt() noexcept;
    // True, once, when an interrupt came at the prompt since the last call.
    bool TakePromptInterrupt() noexcept;
    // A descriptor (owned by the monitor) that is readable from an interrupt at the prompt
    // until TakePromptInterrupt: a reader waiting for keys waits on it too, since the interrupt
    // may come just before the wait begins, when no blocked read is there to cut short. -1 when
    // there is none (Windows, before Install, or when no pipe could be made).
    int PromptInterruptDescriptor() const noexcept;

private:
    // A case's try ended; inRetryNote, when not null, tells the report that the case runs again.
    void EndCase(const quorunittesting::TestCaseResult& inResult,
                 const std::u16string_view* inRetryNote);

    MonitorState state;
    SignalHandlers handlers; // after the state, which it refers to
};

// Marks a listing or run command as in progress for the monitor while it lives; inIsolated
// as for BeginCommand.
class MonitoredCommand {
public:
    explicit MonitoredCommand(RunMonitor& inMonitor,
                              quorunittesting::host::IsolatedRun* inIsolated = nullptr)
        : monitor(inMonitor) {
        monitor.BeginCommand(inIsolated);
    }
    ~MonitoredCommand() { monitor.EndCommand(); }
    MonitoredCommand(const MonitoredCommand&) = delete;
    MonitoredCommand& operator=(const MonitoredCommand&) = delete;

private:
    RunMonitor& monitor;
};

} // namespace quorun

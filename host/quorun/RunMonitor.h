#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/JUnitReport.h>

namespace quorun {

// Watches the session from inside the library's runs, for the paths that cannot ask what is
// going on: a fatal signal in a test body, an exit from one, a test that runs past the
// timeout, an interrupt (Ctrl-C). It keeps the running test's path ready for a signal handler,
// flushes what a test body wrote with the C or C++ standard streams after the body (before the
// test's log, so that it survives a later crash), and stops the run after the current test
// when an interrupt came. It passes every test case on to the session's JUnit report, and
// finishes the report from those paths before the process ends.
//
// One per process: the handlers it installs are process-wide.
class RunMonitor : public quorunittesting::RunObserver {
public:
    // inTimeoutSeconds: how long one test case may run; 0 for no limit.
    explicit RunMonitor(unsigned inTimeoutSeconds);
    ~RunMonitor() override;
    RunMonitor(const RunMonitor&) = delete;
    RunMonitor& operator=(const RunMonitor&) = delete;

    // Installs the signal and exit handlers. The exit handler then runs before the exit-time
    // destructors of the modules loaded so far.
    void Install();

    // Installs the exit handler alone, for the modules' start-up (their static initialisers and
    // factories), before Install.
    static void WatchExitsFromStartUp();

    // The report told of every test case and finished when the process ends under a test
    // (null: none). Not owned; clear it before the report goes.
    void SetReport(quorunittesting::host::JUnitReport* inReport) noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const quorunittesting::TestCaseResult& inResult) override;

    // What the host is doing while code of a module may run outside a listing or run ("the
    // modules were loading", a static text); an exit then is reported with it and ends the
    // process with status 4. Null when the host itself ends the process.
    static void SetActivity(const char* inActivity) noexcept;

    // A listing or run begins (the monitor then observes the current driver's runs) or ends.
    void BeginCommand();
    void EndCommand() noexcept;

    // The line editor is waiting for a line: an interrupt cancels the line instead of ending
    // the session.
    static void BeginPrompt() noexcept;
    static void EndPrompt() noexcept;
    // True, once, when an interrupt came at the prompt since the last call.
    static bool TakePromptInterrupt() noexcept;
    // A descriptor (owned by the monitor) that is readable from an interrupt at the prompt
    // until TakePromptInterrupt: a reader waiting for keys waits on it too, since the interrupt
    // may come just before the wait begins, when no blocked read is there to cut short. -1 when
    // there is none (Windows, before Install, or when no pipe could be made).
    static int PromptInterruptDescriptor() noexcept;

    // True, once, when an interrupt stopped (or came during) the last command.
    bool TakeInterrupt() noexcept;
};

// Holds the session's report for the run's thread while it lives: a handler on another thread
// (the timeout's watchdog, the console's control handler) finishes the report only between two
// such stretches, from what the last one left, and never while the run's thread writes. Keep it
// short: around the report's own calls.
class ReportWriteScope {
public:
    ReportWriteScope() noexcept;
    ~ReportWriteScope();
    ReportWriteScope(const ReportWriteScope&) = delete;
    ReportWriteScope& operator=(const ReportWriteScope&) = delete;
};

// Marks a console command as in progress while it lives.
class TraversalScope {
public:
    explicit TraversalScope(RunMonitor& inMonitor) : monitor(inMonitor) { monitor.BeginCommand(); }
    ~TraversalScope() { monitor.EndCommand(); }
    TraversalScope(const TraversalScope&) = delete;
    TraversalScope& operator=(const TraversalScope&) = delete;

private:
    RunMonitor& monitor;
};

// Flushes the C library's standard output and std::cout, so that what a test body or a module
// wrote with them reaches the operating system in order with the library's own lines.
void FlushStandardStreams();

} // namespace quorun

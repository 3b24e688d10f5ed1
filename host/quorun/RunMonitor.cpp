#include "RunMonitor.h"

#include "LineOutput.h"
#include "SessionReports.h"
#include "SignalSafeLine.h"
#include "StandardStreams.h"

#include <quorunittesting/host/CaseOutcome.h>
#include <quorunittesting/host/IsolatedRun.h>

#include <quorunittesting/TestDriver.h>

#include <vaziduze/Streams.h>

#include <cstdlib>
#include <cstring>

namespace quorun {

using quorunittesting::host::CaseOutcomeKind;
using quorunittesting::host::CaseOutcomeName;

namespace {

// Runs when the process exits through exit() (or a return from main): an exit while a
// listing or run is in progress came from a test body (or code it called) and is reported
// as such, with everything written so far delivered first. So is one at any other time before
// the host's own ending (from a static initialiser, a factory, a command of a module, a
// destructor): the session did not end as its status would say.
void OnExit() {
    // Registered twice (for the start-up, then after the modules loaded): the first run acts.
    static std::atomic<bool> handled{false};
    MonitorState* state = MonitorState::Current();
    if (state == nullptr || handled.exchange(true)) {
        return;
    }
    state->ClaimReport(state->OnRunThread());
    state->AbortReport(CaseOutcomeName(CaseOutcomeKind::Exit),
                       "the process exited while the test was running", 4);
    const char* activity = state->activity;
    if (state->commandRunning == 0 && activity == nullptr) {
        // The host's own end: the process goes on to exit, and a later signal finds the
        // report gone.
        state->ReleaseReport();
        return;
    }
    FlushStandardStreams();
    vaziduze::utility::streams::UTF16Out().flush();
    SignalSafeLine line;
    line.Append("the process exited while ");
    if (state->testRunning != 0) {
        state->AppendRunningPath(line);
        line.Append(" was running");
    } else if (state->commandRunning != 0) {
        line.Append("a listing or run was in progress");
    } else {
        line.Append(activity);
    }
    line.WriteToStandardError();
    std::_Exit(4);
}

} // namespace

RunMonitor::RunMonitor(unsigned inTimeoutSeconds) : state(inTimeoutSeconds), handlers(state) {
    // The monitor is made on the thread that loads the modules and runs the tests.
    state.MarkRunThread();
    MonitorState::SetCurrent(&state);
}

RunMonitor::~RunMonitor() {
    // First, so that no handler acts on what goes next.
    MonitorState::SetCurrent(nullptr);
}

void RunMonitor::WatchStartUp() {
    // Install registers the handler again, so that it runs first: the handler returns at once
    // when there is nothing to report, so running twice is harmless.
    std::atexit(&OnExit);
    handlers.InstallFatalSignals();
}

void RunMonitor::Install() {
    std::atexit(&OnExit);
    handlers.Install();
}

void RunMonitor::SetReport(SessionReports* inReport) noexcept {
    const ReportWriteScope writing;
    state.report.store(inReport);
}

void RunMonitor::SetActivity(const char* inActivity) noexcept {
    state.activity = inActivity;
}

void RunMonitor::TestCaseStarted(std::u16string_view inQualifiedPath) {
    {
        const ReportWriteScope writing;
        // The report first: when the body ends the process, its record is ready.
        if (SessionReports* open = state.report.load()) {
            open->TestCaseStarted(inQualifiedPath);
        }
        state.testRunning = 0;
        const std::size_t length = inQualifiedPath.size() < MonitorState::kPathCapacity
                                       ? inQualifiedPath.size()
                                       : MonitorState::kPathCapacity;
        std::memcpy(state.path, inQualifiedPath.data(), length * sizeof(char16_t));
        state.pathLength = length;
        state.pathCut = length < inQualifiedPath.size();
    }
    handlers.TestStarted();
}

void RunMonitor::TestCaseEnded(const quorunittesting::TestCaseResult& inResult) {
    EndCase(inResult, nullptr);
}

void RunMonitor::TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                                 std::u16string_view inNote) {
    EndCase(inResult, &inNote);
}

void RunMonitor::LateFailure(std::u16string_view inText) {
    SignalSafeLine line;
    line.Append("a check failed on a thread while no test was running: ");
    line.AppendEscaped(inText.data(), inText.size());
    line.WriteToStandardError();
}

bool RunMonitor::StopsAfterThisCase() const noexcept {
    return state.interrupted != 0;
}

void RunMonitor::ClearErrorLine() noexcept {
    if (SessionReports* open = state.report.load()) {
        open->ClearProgress();
    }
}

void RunMonitor::EndCase(const quorunittesting::TestCaseResult& inResult,
                         const std::u16string_view* inRetryNote) {
    // Outside the report's hold: when the watchdog took the case, this waits for the end.
    handlers.TestEnded();
    {
        const ReportWriteScope writing;
        if (SessionReports* open = state.report.load()) {
            if (inRetryNote != nullptr) {
                open->TestCaseRetried(inResult, *inRetryNote);
            } else {
                open->TestCaseEnded(inResult);
            }
        }
    }
    // Before the next case: a body may have put handlers of its own in place of quorun's.
    if (handlers.InstallAgain()) {
        WriteDiagnostic(
            vaziduze::utility::streams::UTF16Err(),
            vaziduze::UTF16String(inResult.qualifiedPath.data(), inResult.qualifiedPath.size()) +
                u" replaced quorun's crash or console handlers; they are installed "
                u"again");
    }
    // What the body wrote comes before its log.
    FlushStandardStreams();
    if (state.interrupted != 0) {
        quorunittesting::TestDriver::Instance()->Context().Stop();
    }
}

void RunMonitor::BeginCommand(quorunittesting::host::IsolatedRun* inIsolated) {
    // Set anew each time: the driver may have been replaced since (a module reloaded).
    quorunittesting::TestDriver::Instance()->Context().SetRunObserver(this);
    if (inIsolated != nullptr) {
        // One that came after the last command's run ended is no longer meant.
        inIsolated->ClearAbandon();
    }
    state.interrupted = 0;
    state.abandoned = 0;
    state.isolatedRun = inIsolated;
    state.commandRunning = 1;
    state.passOver = 0;
}

void RunMonitor::EndCommand() noexcept {
    state.commandRunning = 0;
    state.isolatedRun = nullptr;
    state.testRunning = 0;
}

bool RunMonitor::TakeInterrupt() noexcept {
    return state.interrupted.exchange(0) != 0;
}

bool RunMonitor::TakeAbandon() noexcept {
    return state.abandoned.exchange(0) != 0;
}

void RunMonitor::BeginPrompt() noexcept {
    state.promptInterrupted = 0;
    handlers.DrainPromptWake();
    state.atPrompt = 1;
    // From now on an interrupt cancels the line.
    state.passOver = 0;
}

void RunMonitor::EndPrompt() noexcept {
    state.atPrompt = 0;
}

bool RunMonitor::TakePromptInterrupt() noexcept {
    handlers.DrainPromptWake();
    return state.promptInterrupted.exchange(0) != 0;
}

int RunMonitor::PromptInterruptDescriptor() const noexcept {
    return handlers.PromptWakeDescriptor();
}

} // namespace quorun

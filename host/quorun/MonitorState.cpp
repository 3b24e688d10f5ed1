/*
 * Lets the run's thread and the handlers that may end the process share one report without a lock.
 * The run's thread brackets its writes with BeginReportWrite and EndReportWrite; a handler finds
 * the state through Current, takes the claim with ClaimReport, and then finishes the report or
 * gives the claim back. Whoever has to wait spins on reportHold.
 */
#include "MonitorState.h"

#include "SessionReports.h"
#include "SignalSafeLine.h"

#include "FixedText.h"

#include <quorunittesting/host/CaseOutcome.h>
#include <quorunittesting/host/IsolatedRun.h>

namespace quorun {

using quorunittesting::host::CaseOutcomeKind;
using quorunittesting::host::CaseOutcomeName;

namespace {

std::atomic<MonitorState*> current{nullptr};

} // namespace

MonitorState* MonitorState::Current() noexcept {
    return current.load();
}

void MonitorState::SetCurrent(MonitorState* inState) noexcept {
    current.store(inState);
}

void MonitorState::BeginReportWrite() noexcept {
    int expected = kOpen;
    // A failed exchange stores the value it saw in expected, so the loop resets it; otherwise the
    // next try could turn a handler's kClaimed into kWriting.
    while (!reportHold.compare_exchange_weak(expected, kWriting, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
        // A handler holds the report: it gives it back soon, or ends the process.
        expected = kOpen;
        std::this_thread::yield();
    }
}

void MonitorState::EndReportWrite() noexcept {
    reportHold.store(kOpen, std::memory_order_release);
}

void MonitorState::ClaimReport(bool inInterruptedRunThread) noexcept {
    for (;;) {
        int held = reportHold.load(std::memory_order_acquire);
        // On the interrupted run thread, waiting for kWriting to end would never finish: the
        // writer cannot go on until this handler returns.
        if (held == kClaimed || (held == kWriting && !inInterruptedRunThread)) {
            // Another handler ends the process or gives the claim back; or a write ends.
            std::this_thread::yield();
            continue;
        }
        if (reportHold.compare_exchange_weak(held, kClaimed, std::memory_order_acq_rel,
                                             std::memory_order_relaxed)) {
            return;
        }
    }
}

void MonitorState::ReleaseReport() noexcept {
    reportHold.store(kOpen, std::memory_order_release);
}

void MonitorState::AbortReport(const char* inType, const char* inMessage, int inStatus) noexcept {
    // The exchange hands the reports to one caller only; a second call finds null and does
    // nothing.
    if (SessionReports* open = report.exchange(nullptr)) {
        open->Abort(inType, inMessage, inStatus);
    }
}

void MonitorState::ReportTimeout() noexcept {
    char message[64];
    // The last byte is kept back for the terminator written below.
    quorunittesting::host::FixedText text(message, sizeof message - 1);
    text.Append("the test exceeded the timeout of ").AppendNumber(timeoutSeconds).Append(" s");
    message[text.Size()] = '\0';
    AbortReport(CaseOutcomeName(CaseOutcomeKind::Timeout), message, 124);
    SignalSafeLine line;
    AppendRunningPath(line);
    line.Append(" exceeded ");
    line.AppendNumber(timeoutSeconds);
    line.Append(" s");
    line.WriteToStandardError();
}

bool MonitorState::AbandonIsolatedRun() noexcept {
    quorunittesting::host::IsolatedRun* const run = isolatedRun.load();
    if (run == nullptr) {
        return false;
    }
    passOver = 1;
    // Repeated interrupts all return true, but only the first reaches Abandon.
    if (abandoned.exchange(1) == 0) {
        run->Abandon();
    }
    return true;
}

void MonitorState::AppendRunningPath(SignalSafeLine& outLine) const noexcept {
    outLine.AppendEscaped(path, pathLength);
    if (pathCut) {
        outLine.Append("...");
    }
}

} // namespace quorun

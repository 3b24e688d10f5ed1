#include "MonitorState.h"

#include "SessionReports.h"
#include "SignalSafeLine.h"

#include "FixedText.h"

#include <quorunittesting/host/CaseOutcome.h>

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

void MonitorState::Fence() noexcept {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void MonitorState::AbortReport(const char* inType, const char* inMessage, int inStatus) noexcept {
    if (SessionReports* open = report.exchange(nullptr)) {
        open->Abort(inType, inMessage, inStatus);
    }
}

void MonitorState::ReportTimeout() noexcept {
    char message[64];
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

void MonitorState::AppendRunningPath(SignalSafeLine& outLine) const noexcept {
    outLine.AppendEscaped(path, pathLength);
    if (pathCut) {
        outLine.Append("...");
    }
}

} // namespace quorun

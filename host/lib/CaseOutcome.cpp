#include <quorunittesting/host/CaseOutcome.h>

namespace quorunittesting {
namespace host {

const char* CaseOutcomeName(CaseOutcomeKind inKind) noexcept {
    switch (inKind) {
    case CaseOutcomeKind::Passed:
    case CaseOutcomeKind::Failure:
    case CaseOutcomeKind::Error:
    case CaseOutcomeKind::UnknownException:
    case CaseOutcomeKind::Skipped:
        return OutcomeKindName(static_cast<TestOutcomeKind>(static_cast<int>(inKind)));
    case CaseOutcomeKind::Signal:
        return "signal";
    case CaseOutcomeKind::Exit:
        return "exit";
    case CaseOutcomeKind::Timeout:
        return "timeout";
    case CaseOutcomeKind::Exception:
        return "exception";
    case CaseOutcomeKind::Interrupt:
        return "interrupt";
    }
    return "Unknown";
}

} // namespace host
} // namespace quorunittesting

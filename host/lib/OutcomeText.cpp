/*
 * Maps outcome kinds to fixed names, leaving the host's own kinds to CaseOutcomeName.
 */
#include "OutcomeText.h"

namespace quorunittesting {
namespace host {

const char* OutcomeText::Name(CaseOutcomeKind inKind) noexcept {
    switch (inKind) {
    case CaseOutcomeKind::Passed:
        return "passed";
    case CaseOutcomeKind::Failure:
        return "failure";
    case CaseOutcomeKind::Error:
        return "error";
    case CaseOutcomeKind::UnknownException:
        return "unknown-exception";
    case CaseOutcomeKind::Skipped:
        return "skipped";
    case CaseOutcomeKind::Signal:
    case CaseOutcomeKind::Exit:
    case CaseOutcomeKind::Timeout:
    case CaseOutcomeKind::Exception:
    case CaseOutcomeKind::Interrupt:
        return CaseOutcomeName(inKind);
    }
    // Reached only by a value that is no listed enumerator; without a default label, compilers can
    // warn about a kind missing above.
    return "unknown-exception";
}

} // namespace host
} // namespace quorunittesting

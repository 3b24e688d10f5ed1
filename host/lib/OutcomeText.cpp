#include "OutcomeText.h"

namespace quorunittesting {
namespace host {

const char* OutcomeText::Name(TestOutcomeKind inKind) noexcept {
    switch (inKind) {
    case TestOutcomeKind::Passed:
        return "passed";
    case TestOutcomeKind::Failure:
        return "failure";
    case TestOutcomeKind::Error:
        return "error";
    case TestOutcomeKind::UnknownException:
        return "unknown-exception";
    case TestOutcomeKind::Skipped:
        return "skipped";
    }
    return "unknown-exception";
}

} // namespace host
} // namespace quorunittesting

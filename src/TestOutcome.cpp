/*
 * Turns an outcome kind into a static string literal the caller must not free; a value outside the
 * listed cases falls through to "Unknown".
 */
#include "quorunittesting/TestOutcome.h"

namespace quorunittesting {

const char* OutcomeKindName(TestOutcomeKind inKind) noexcept {
    switch (inKind) {
    case TestOutcomeKind::Passed:
        return "Passed";
    case TestOutcomeKind::Failure:
        return "TestFailure";
    case TestOutcomeKind::Error:
        return "TestError";
    case TestOutcomeKind::UnknownException:
        return "UnknownException";
    case TestOutcomeKind::Skipped:
        return "Skipped";
    }
    return "Unknown";
}

} // namespace quorunittesting

#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/CaseOutcome.h>

namespace quorunittesting {
namespace host {

// The names the event stream and the TAP report give the outcome kinds of the one list
// (CaseOutcomeKind): "passed", "failure", "error", "unknown-exception", "skipped", "signal",
// "exit", "timeout", "exception", "interrupt" (the host's kinds keep CaseOutcomeName's names).
class OutcomeText {
public:
    static const char* Name(CaseOutcomeKind inKind) noexcept;
    static const char* Name(TestOutcomeKind inKind) noexcept { return Name(ToCaseOutcome(inKind)); }
    // Whether a case of the kind failed: neither passed nor skipped.
    static bool Failed(TestOutcomeKind inKind) noexcept {
        return inKind != TestOutcomeKind::Passed && inKind != TestOutcomeKind::Skipped;
    }
};

} // namespace host
} // namespace quorunittesting

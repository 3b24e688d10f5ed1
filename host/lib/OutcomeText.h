#pragma once

#include <quorunittesting/RunObserver.h>

namespace quorunittesting {
namespace host {

// The names the machine-readable reports give the outcome kinds: "passed", "failure",
// "error", "unknown-exception", "skipped". The host's own kinds ("signal", "exit", "timeout",
// "exception") come from the handler that ended the process, as text.
class OutcomeText {
public:
    static const char* Name(TestOutcomeKind inKind) noexcept;
    // Whether a case of the kind failed: neither passed nor skipped.
    static bool Failed(TestOutcomeKind inKind) noexcept {
        return inKind != TestOutcomeKind::Passed && inKind != TestOutcomeKind::Skipped;
    }
};

} // namespace host
} // namespace quorunittesting

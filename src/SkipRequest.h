#pragma once

#include "quorunittesting/TestFailure.h"

#include <utility>

namespace quorunittesting {

// Thrown by QUORUN_SKIP in a running test: the runner ends the test as skipped, with the reason.
// Not derived from std::exception, so that a handler of the body's own exceptions lets it pass.
class SkipRequest {
public:
    explicit SkipRequest(UTF16String inReason) : reason(std::move(inReason)) {}
    const UTF16String& Reason() const noexcept { return reason; }

private:
    UTF16String reason;
};

} // namespace quorunittesting

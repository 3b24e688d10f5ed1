/*
 * Carries its own copy of a failure message.
 */
#include "quorunittesting/TestFailure.h"

namespace quorunittesting {

TestFailure::TestFailure(const UTF16String& inMessage) : message(inMessage) {}

TestFailure::TestFailure(const TestFailure& inOther) = default;

TestFailure& TestFailure::operator=(const TestFailure& inOther) = default;

TestFailure::~TestFailure() = default;

const char16_t* TestFailure::Message() const noexcept {
    // The pointer is into this object's string, so it lasts no longer than the failure.
    return message.c_str();
}

} // namespace quorunittesting

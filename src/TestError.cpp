/*
 * An error that carries an optional note. Message returns the same fixed text with or without a
 * note, so the note never shows there.
 */
#include "quorunittesting/TestFailure.h"

#include "core/TraceTexts.h"

namespace quorunittesting {

TestError::TestError() = default;

TestError::TestError(const UTF16String& inNote) : note(inNote) {}

TestError::TestError(const TestError& inOther) = default;

TestError& TestError::operator=(const TestError& inOther) = default;

TestError::~TestError() = default;

const char16_t* TestError::Message() const {
    return trace::kTestErrorText;
}

} // namespace quorunittesting

#include "quorunittesting/TestFailure.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {

TestError::TestError() = default;

TestError::TestError(const UTF16String& inNote) : note(inNote) {}

TestError::TestError(const TestError& inOther) = default;

TestError& TestError::operator=(const TestError& inOther) = default;

TestError::~TestError() = default;

const char16_t* TestError::Message() const {
    static const UTF16String text = vaziduze::utility::AsciiToUTF16("class TestError!");
    return text.c_str();
}

} // namespace quorunittesting

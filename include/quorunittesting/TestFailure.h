#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

namespace quorunittesting {

using vaziduze::UTF16String;

// Thrown by a test body whose check did not hold: the test fails and the run goes on.
// Deliberately not derived from std::exception.
class QUORUNITTESTING_API TestFailure {
public:
    explicit TestFailure(const UTF16String& inMessage);
    TestFailure(const TestFailure& inOther);
    TestFailure& operator=(const TestFailure& inOther);
    ~TestFailure();

    // The NUL-terminated failure text, valid as long as this object lives.
    const char16_t* Message() const noexcept;

private:
    UTF16String message;
};

// Thrown by a test body after which the run must not go on: the test fails and the run stops.
class QUORUNITTESTING_API TestError {
public:
    TestError();
    // inNote is for the thrower's own use; Message() does not show it.
    explicit TestError(const UTF16String& inNote);
    TestError(const TestError& inOther);
    TestError& operator=(const TestError& inOther);
    ~TestError();

    // Always "class TestError!", the same text for every object.
    const char16_t* Message() const;
    const UTF16String& Note() const noexcept { return note; }

private:
    UTF16String note;
};

// Throws a TestFailure whose text is: inMessage "; file: " inFile "; line: " inLine
// "; function: " inFunction. The narrow texts are decoded as UTF-8 where they are well-formed;
// every other byte becomes the unit of its value, so no byte is lost. A null text reads as empty.
[[noreturn]] QUORUNITTESTING_API void ThrowTestFailure(const char* inMessage, const char* inFile,
                                                       long inLine, const char* inFunction);

} // namespace quorunittesting

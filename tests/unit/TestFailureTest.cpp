/*
 * Checks the text that ThrowTestFailure builds from its four arguments, and how the two thrown
 * types behave when caught, copied and assigned. A table of inputs goes through a helper that
 * throws, catches and returns the text for comparison. The remaining tests show that a copied
 * exception keeps its content by itself, and that neither type can be caught as std::exception, so
 * code that calls test bodies needs handlers of its own for them.
 */
#include "Utf16.h"

#include "quorunittesting/TestFailure.h"

#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestError;
using quorunittesting::TestFailure;
using quorunittesting::ThrowTestFailure;
using vaziduze::UTF16String;

// Turns the exception into a string that can be compared. The text is copied inside the handler
// because the exception object ends with it. No return follows the try, so this relies on
// ThrowTestFailure not returning.
UTF16String FailureText(const char* inMessage, const char* inFile, long inLine,
                        const char* inFunction) {
    try {
        ThrowTestFailure(inMessage, inFile, inLine, inFunction);
    } catch (const TestFailure& failure) {
        return UTF16String(failure.Message());
    }
}

// The decimal digits of a line number (long is 32 bits wide on some platforms, 64 on others).
std::u16string Digits(long inLine) {
    // The digits and the minus sign are ASCII, so widening each char to one unit gives the right
    // text.
    const std::string digits = std::to_string(inLine);
    return std::u16string(digits.begin(), digits.end());
}

struct FailureCase {
    const char* message;
    const char* file;
    long line;
    const char* function;
    std::u16string expected;
};

TEST(ThrowTestFailure, ThrowsTheDescriptionFileLineAndFunctionInOneText) {
    // Empty and null texts leave their labels in place. In the row with d\xE9j, E9 has no
    // continuation byte after it and stays U+00E9, while C3 A0 decodes to U+00E0. C0 AF is an
    // overlong form and ED A0 80 would give a surrogate, so those five bytes become five units.
    const std::vector<FailureCase> cases = {
        {"sum == 3", "math_test", 42, "TestAdd",
         u"sum == 3; file: math_test; line: 42; function: TestAdd"},
        {"", "f.cpp", 1, "F", u"; file: f.cpp; line: 1; function: F"},
        {"x", "", 2, "F", u"x; file: ; line: 2; function: F"},
        {"x", "f.cpp", 3, "", u"x; file: f.cpp; line: 3; function: "},
        {"", "", 0, "", u"; file: ; line: 0; function: "},
        {"x", "f", -5, "F", u"x; file: f; line: -5; function: F"},
        {"x", "f", 1000000, "F", u"x; file: f; line: 1000000; function: F"},
        {"x", "f", LONG_MIN, "F", u"x; file: f; line: " + Digits(LONG_MIN) + u"; function: F"},
        {"x", "f", LONG_MAX, "F", u"x; file: f; line: " + Digits(LONG_MAX) + u"; function: F"},
        // UTF-8 is decoded in every text; a byte outside a well-formed sequence keeps its value.
        {"a < b", "/src/d\xC3\xA9j\xC3\xA0.cpp", 7, "T",
         u"a < b; file: /src/d\u00E9j\u00E0.cpp; line: 7; function: T"},
        {"\"\xC3\xA9\" == \"\xE2\x82\xAC\"", "f", 1, "Pr\xC3\xBC\x66",
         u"\"\u00E9\" == \"\u20AC\"; file: f; line: 1; function: Pr\u00FCf"},
        {"\x80\xFF", "f", 1, "F", u"\u0080\u00FF; file: f; line: 1; function: F"},
        {"d\xE9j\xC3\xA0 \xC0\xAF \xED\xA0\x80", "\xF0\x9F\x98\x80", 1, "\xC3",
         u"d\u00E9j\u00E0 \u00C0\u00AF \u00ED\u00A0\u0080; file: \U0001F600; line: 1; function: "
         u"\u00C3"},
        {nullptr, nullptr, 8, nullptr, u"; file: ; line: 8; function: "},
    };
    for (const FailureCase& failureCase : cases) {
        EXPECT_EQ(FailureText(failureCase.message, failureCase.file, failureCase.line,
                              failureCase.function),
                  UTF16String(failureCase.expected.data(), failureCase.expected.size()))
            << "line " << failureCase.line;
    }
}

// The std::exception handler stands first, so it would win if the type derived from it.
TEST(ThrowTestFailure, IsNotCaughtAsAStandardException) {
    bool caughtAsStandard = false;
    bool caughtByCatchAll = false;
    try {
        ThrowTestFailure("x", "f", 1, "F");
    } catch (const std::exception&) {
        caughtAsStandard = true;
    } catch (...) {
        caughtByCatchAll = true;
    }
    EXPECT_FALSE(caughtAsStandard);
    EXPECT_TRUE(caughtByCatchAll);
}

TEST(TestFailure, OwnsItsTextIndependentlyOfWhereItCameFrom) {
    UTF16String source(u"first");
    // Made on the heap so that it can be deleted before the copy is read; changing the source and
    // deleting this object must not alter the copy's text.
    auto* original = new TestFailure(source);
    source.assign(u"changed");
    const TestFailure copy(*original);
    delete original;
    EXPECT_EQ(UTF16String(copy.Message()), UTF16String(u"first"));

    // Holds another text first, so the assignment has to replace it.
    TestFailure assigned(UTF16String(u"other"));
    assigned = copy;
    EXPECT_EQ(UTF16String(assigned.Message()), UTF16String(u"first"));
}

TEST(TestError, EveryObjectReportsTheSameText) {
    const TestError plain;
    const TestError noted(UTF16String(u"disk full"));
    EXPECT_EQ(UTF16String(plain.Message()), UTF16String(u"class TestError!"));
    // The note does not enter the message; it can be read only through Note.
    EXPECT_EQ(plain.Message(), noted.Message());
    EXPECT_EQ(noted.Note(), UTF16String(u"disk full"));
    EXPECT_TRUE(plain.Note().empty());
}

// The note passes from the thrown object to a copy and then to an assigned one. If the first
// handler took the exception, those checks would be skipped, and the last expectation would fail
// instead.
TEST(TestError, CopiesKeepTheNoteAndAreNotStandardExceptions) {
    bool caughtAsStandard = false;
    try {
        throw TestError(UTF16String(u"stop"));
    } catch (const std::exception&) {
        caughtAsStandard = true;
    } catch (const TestError& error) {
        TestError copy(error);
        EXPECT_EQ(copy.Note(), UTF16String(u"stop"));
        TestError assigned;
        assigned = copy;
        EXPECT_EQ(assigned.Note(), UTF16String(u"stop"));
    }
    EXPECT_FALSE(caughtAsStandard);
}

} // namespace

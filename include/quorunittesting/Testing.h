#pragma once

// The header of a test module's sources: checks that show their values and declared tests.
//
//     QUORUN_TEST(Math, Add) { QUORUN_CHECK_EQ(Add(1, 2), 3); }
//
// It is light on purpose, so that a module of many sources compiles fast: small templates and
// declarations only. Values are formatted, failures thrown and tests registered by functions of
// the library, and no standard header is included beyond <cstddef> and <iosfwd>.
//
// A failed check ends the test through ThrowTestFailure, with the text
//     EXPRESSION (LEFT vs RIGHT): NOTE; file: FILE; line: LINE; function: TEST
// where the values in parentheses come with the comparisons and the note is what was streamed
// into the check (QUORUN_CHECK(ok) << "row " << i;), built only when the check fails.

#include "quorunittesting/Export.h"
#include "quorunittesting/detail/Testing.h"

#include <cstddef>
#include <iosfwd>

namespace quorunittesting {

class Test;
using TestFactory = Test* (*)();

[[noreturn]] QUORUNITTESTING_API void ThrowTestFailure(const char* inMessage, const char* inFile,
                                                       long inLine, const char* inFunction);

} // namespace quorunittesting

// Fails the running test when the expression is false.
#define QUORUN_CHECK(expression)                                                                   \
    QUORUN_DETAIL_CHECK_TRUE(static_cast<bool>(expression), #expression)

// Comparisons: each operand is evaluated once, and a failure shows both values. Character
// pointers and arrays of one character type compare as texts (a null pointer equals only a null
// pointer).
#define QUORUN_CHECK_EQ(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::Equal((a), (b)), #a " == " #b)
#define QUORUN_CHECK_NE(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::NotEqual((a), (b)), #a " != " #b)
#define QUORUN_CHECK_LT(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::Less((a), (b)), #a " < " #b)
#define QUORUN_CHECK_LE(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::LessOrEqual((a), (b)), #a " <= " #b)
#define QUORUN_CHECK_GT(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::Greater((a), (b)), #a " > " #b)
#define QUORUN_CHECK_GE(a, b)                                                                      \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::GreaterOrEqual((a), (b)), #a " >= " #b)

// |a - b| <= tolerance, in double precision, for every input: not a number is near nothing, and
// two infinities are not near each other (their difference is not a number).
#define QUORUN_CHECK_NEAR(a, b, tolerance)                                                         \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::CheckOutcome::Near((a), (b), (tolerance)),      \
                        "|" #a " - " #b "| <= " #tolerance)

// The statement throws an exception of the type (or derived from it).
#define QUORUN_CHECK_THROWS(statement, ExceptionType)                                              \
    QUORUN_DETAIL_CHECK(QUORUN_DETAIL_THROWS(statement, ExceptionType),                            \
                        #statement " throws " #ExceptionType)

// The statement throws nothing.
#define QUORUN_CHECK_NOTHROW(statement)                                                            \
    QUORUN_DETAIL_CHECK(QUORUN_DETAIL_NOTHROW(statement), #statement " throws nothing")

// The statement throws an exception of the type (or derived from it) whose what() contains the
// text.
#define QUORUN_CHECK_THROWS_WITH(statement, ExceptionType, text)                                   \
    QUORUN_DETAIL_CHECK(QUORUN_DETAIL_THROWS_WITH(statement, ExceptionType, text),                 \
                        #statement " throws " #ExceptionType " with " #text)

// Texts of one character type: the text contains, begins with or ends with the part.
#define QUORUN_CHECK_CONTAINS(text, part)                                                          \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::TextHas((text), (part), 0),                     \
                        #text " contains " #part)
#define QUORUN_CHECK_STARTS_WITH(text, part)                                                       \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::TextHas((text), (part), 1),                     \
                        #text " starts with " #part)
#define QUORUN_CHECK_ENDS_WITH(text, part)                                                         \
    QUORUN_DETAIL_CHECK(::quorunittesting::detail::TextHas((text), (part), 2),                     \
                        #text " ends with " #part)

// Non-fatal checks: the same as their QUORUN_CHECK twins, but a failure is recorded and the test
// goes on; when the body ends, every recorded failure fails the test. With no test running they
// throw as their twins do.
#define QUORUN_EXPECT(expression)                                                                  \
    QUORUN_DETAIL_EXPECT_TRUE(static_cast<bool>(expression), #expression)
#define QUORUN_EXPECT_EQ(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::Equal((a), (b)), #a " == " #b)
#define QUORUN_EXPECT_NE(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::NotEqual((a), (b)), #a " != " #b)
#define QUORUN_EXPECT_LT(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::Less((a), (b)), #a " < " #b)
#define QUORUN_EXPECT_LE(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::LessOrEqual((a), (b)), #a " <= " #b)
#define QUORUN_EXPECT_GT(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::Greater((a), (b)), #a " > " #b)
#define QUORUN_EXPECT_GE(a, b)                                                                     \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::GreaterOrEqual((a), (b)), #a " >= " #b)
#define QUORUN_EXPECT_NEAR(a, b, tolerance)                                                        \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::CheckOutcome::Near((a), (b), (tolerance)),     \
                         "|" #a " - " #b "| <= " #tolerance)
#define QUORUN_EXPECT_THROWS(statement, ExceptionType)                                             \
    QUORUN_DETAIL_EXPECT(QUORUN_DETAIL_THROWS(statement, ExceptionType),                           \
                         #statement " throws " #ExceptionType)
#define QUORUN_EXPECT_NOTHROW(statement)                                                           \
    QUORUN_DETAIL_EXPECT(QUORUN_DETAIL_NOTHROW(statement), #statement " throws nothing")
#define QUORUN_EXPECT_THROWS_WITH(statement, ExceptionType, text)                                  \
    QUORUN_DETAIL_EXPECT(QUORUN_DETAIL_THROWS_WITH(statement, ExceptionType, text),                \
                         #statement " throws " #ExceptionType " with " #text)
#define QUORUN_EXPECT_CONTAINS(text, part)                                                         \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::TextHas((text), (part), 0),                    \
                         #text " contains " #part)
#define QUORUN_EXPECT_STARTS_WITH(text, part)                                                      \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::TextHas((text), (part), 1),                    \
                         #text " starts with " #part)
#define QUORUN_EXPECT_ENDS_WITH(text, part)                                                        \
    QUORUN_DETAIL_EXPECT(::quorunittesting::detail::TextHas((text), (part), 2),                    \
                         #text " ends with " #part)

// Adds "  context: TEXT" to every failure recorded on this thread while the enclosing scope
// lives: QUORUN_CONTEXT("row " << i);. The text is built when a failure needs it, from the
// values at that moment (they are captured by reference).
#define QUORUN_CONTEXT(...)                                                                        \
    const auto QUORUN_CONCAT(quorunContextText, __LINE__) =                                        \
        [&](::quorunittesting::detail::CheckOutcome& quorunOutcome) {                              \
            quorunOutcome << __VA_ARGS__;                                                          \
        };                                                                                         \
    const ::quorunittesting::detail::ContextScope QUORUN_CONCAT(quorunContext, __LINE__)(          \
        &::quorunittesting::detail::DescribeContext<decltype(QUORUN_CONCAT(quorunContextText,      \
                                                                           __LINE__))>,            \
        &QUORUN_CONCAT(quorunContextText, __LINE__))

// Ends the running test (from its body or its fixture's constructor) as skipped, with the
// reason (a narrow text, UTF-8): "Skipped: REASON". A test that has recorded failures has failed
// all the same.
#define QUORUN_SKIP(reason)                                                                        \
    ::quorunittesting::detail::Skip(::quorunittesting::detail::TextOf(reason), __FILE__, __LINE__, \
                                    QUORUN_DETAIL_FUNCTION)

// Fails the running test with the message (a narrow text, UTF-8).
#define QUORUN_FAIL(message) QUORUN_DETAIL_CHECK_TRUE(false, message)

// Declares and registers a test case: QUORUN_TEST(Math, Add) { ... }. Every case of one suite
// in a module joins one suite, registered under its name; Outer.Inner names a nested suite.
#define QUORUN_TEST(Suite, Name)                                                                   \
    QUORUN_DETAIL_TEST(Suite, Name, QUORUN_CONCAT(QuorunTest_##Name##_, __LINE__))

// A test case of the suite named after the fixture class, run on a fresh fixture every time:
// its constructor sets up, its destructor tears down, the body is a member of a class derived
// from it.
#define QUORUN_TEST_F(Fixture, Name)                                                               \
    QUORUN_DETAIL_TEST_F(Fixture, Name, QUORUN_CONCAT(QuorunTest_##Name##_, __LINE__))

// A table of cases: one body over the rows of an array, one case per row, named by the row's
// member `name`, in a suite Suite.Name:
//     QUORUN_TEST_CASES(Math, Division, kDivisions, row) { QUORUN_CHECK_EQ(row.a / row.b, row.q); }
#define QUORUN_TEST_CASES(Suite, Name, rows, row)                                                  \
    QUORUN_DETAIL_TEST_CASES(Suite, Name, rows, row, QUORUN_CONCAT(QuorunTest_##Name##_, __LINE__))

// Typed tests: one body for each type of a list, one case per type in a suite Suite.Name, named
// by the type as the list writes it, in the order of the list (a type listed twice does not
// compile). A type may hold commas (std::map<int, long>).
//     QUORUN_TEST_TYPES(Math, Zero, T, int, long, double) { QUORUN_CHECK_EQ(T() + T(), T()); }
#define QUORUN_TEST_TYPES(Suite, Name, T, ...)                                                     \
    QUORUN_DETAIL_TEST_TYPES(Suite, Name, T, QUORUN_CONCAT(QuorunTest_##Name##_, __LINE__),        \
                             __VA_ARGS__)

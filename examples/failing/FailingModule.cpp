// An example of failing tests, one for each kind of check. Load it into quorun to see what a
// failure looks like:
//
//     quorun --module quorun_example_failing.so "test.run Failing"
//
// A failed check ends only its own test; the run goes on with the next one. Its log shows,
// after the elapsed time, one line: what was checked, the values where there are two, the
// note streamed into the check, then where the check is and the test it is in (the file as the
// compiler saw it; this tree builds its modules with the source root taken off):
//
//     Sum(2, 2) == 5; file: examples/failing/FailingModule.cpp; line: 48; function: WrongSum
//     Sum(2, 2) == 5 (4 vs 5); file: ...; line: 56; function: WrongSumShowsValues
//
// A non-fatal check (QUORUN_EXPECT...) records its failure and the test goes on: every failure
// is a line of the log, in order, each with the lines its contexts (QUORUN_CONTEXT) add. A
// skipped test (QUORUN_SKIP) is run and not failed: its log says "Skipped: " and the reason.
//
// The summary lists every failed test under "Failed tests:", and quorun exits with status 1.
#include <quorunittesting/Testing.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int Sum(int inLeft, int inRight) {
    return inLeft + inRight;
}

int ParseDigit(char inCharacter) {
    if (inCharacter < '0' || inCharacter > '9') {
        throw std::invalid_argument(std::string("not a digit: ") + inCharacter);
    }
    return inCharacter - '0';
}

} // namespace

QUORUN_TEST(Failing, RightSum) {
    QUORUN_CHECK(Sum(2, 2) == 4);
}

QUORUN_TEST(Failing, WrongSum) {
    QUORUN_CHECK(Sum(2, 2) == 5);
}

QUORUN_TEST(Failing, AfterFailure) {
    QUORUN_CHECK(Sum(-2, 2) == 0);
}

QUORUN_TEST(Failing, WrongSumShowsValues) {
    QUORUN_CHECK_EQ(Sum(2, 2), 5);
}

QUORUN_TEST(Failing, Ordering) {
    QUORUN_CHECK_LT(Sum(2, 2), 4);
}

QUORUN_TEST(Failing, Texts) {
    const std::string greeting = "h\xC3\xA9llo";
    QUORUN_CHECK_EQ(greeting, "hello");
}

QUORUN_TEST(Failing, WithNote) {
    for (int row = 0; row < 3; ++row) {
        QUORUN_CHECK_NE(Sum(row, row), 2) << "row " << row;
    }
}

QUORUN_TEST(Failing, Near) {
    QUORUN_CHECK_NEAR(0.1 + 0.2, 0.3, 1e-20);
}

QUORUN_TEST(Failing, Throws) {
    QUORUN_CHECK_THROWS(ParseDigit('7'), std::invalid_argument);
}

QUORUN_TEST(Failing, NoThrow) {
    QUORUN_CHECK_NOTHROW(ParseDigit('x'));
}

QUORUN_TEST(Failing, Fail) {
    QUORUN_FAIL("not written yet");
}

// An exception that escapes a declared test fails it with its type and text; the run goes on.
QUORUN_TEST(Failing, Escapes) {
    ParseDigit('?');
}

// Non-fatal checks: each failure is recorded, with the context of the row it is in.
QUORUN_TEST(Failing, GoesOn) {
    for (int row = 0; row < 3; ++row) {
        QUORUN_CONTEXT("row " << row);
        QUORUN_EXPECT_EQ(Sum(row, 1), 2);
    }
    QUORUN_EXPECT(Sum(1, 1) == 3) << "after the rows";
}

QUORUN_TEST(Failing, ThrowsWith) {
    QUORUN_CHECK_THROWS_WITH(ParseDigit('x'), std::invalid_argument, "a letter");
}

QUORUN_TEST(Failing, Contains) {
    const std::string greeting = "hello world";
    QUORUN_CHECK_CONTAINS(greeting, "word");
}

// Skipped: run, not failed.
QUORUN_TEST(Failing, Skips) {
    QUORUN_SKIP("shows what a skipped test looks like");
}

QUORUN_TEST(Failing, StartsWith) {
    QUORUN_EXPECT_STARTS_WITH(std::string("hello world"), "world");
}

// Values of standard types: containers (and where two sequences differ), maps, optionals,
// durations.
QUORUN_TEST(Failing, Sequences) {
    const std::vector<int> squares = {0, 1, 4, 9};
    QUORUN_EXPECT_EQ(squares, (std::vector<int>{0, 1, 4, 8}));
    const std::map<std::string, int> ages = {{"ann", 31}};
    QUORUN_EXPECT_EQ(ages.size(), 2u) << ages;
    const std::optional<int> found;
    QUORUN_EXPECT_EQ(found, 4);
    QUORUN_CHECK_LT(std::chrono::milliseconds(1500), std::chrono::seconds(1));
}

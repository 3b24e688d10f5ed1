// The failure text of every check, byte for byte, for operands of several types; single
// evaluation of the operands; the statement form of the checks.

#include "Utf16.h"

#include <quorunittesting/TestFailure.h>
#include <quorunittesting/Testing.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestFailure;
using testsupport::Narrow;
using testsupport::U;

// The text of the failure the check throws, or "<passed>", with the location cut off.
std::string FailureOf(const std::function<void()>& inCheck) {
    try {
        inCheck();
    } catch (const TestFailure& failure) {
        const std::string text = Narrow(vaziduze::UTF16String(failure.Message()));
        return text.substr(0, text.find("; file: "));
    }
    return "<passed>";
}

int Add(int inLeft, int inRight) {
    return inLeft + inRight;
}

struct Point {
    int x;
    int y;
};
std::ostream& operator<<(std::ostream& inStream, const Point& inPoint) {
    return inStream << "(" << inPoint.x << ", " << inPoint.y << ")";
}
bool operator==(const Point& inLeft, const Point& inRight) {
    return inLeft.x == inRight.x && inLeft.y == inRight.y;
}

// Compares but cannot be printed.
struct Opaque {
    long long bits;
};
bool operator==(const Opaque& inLeft, const Opaque& inRight) {
    return inLeft.bits == inRight.bits;
}

enum class Colour { red, green };
enum Level : unsigned char { low = 1, high = 200 };
enum class Mode { fast };
std::ostream& operator<<(std::ostream& inStream, Mode) {
    return inStream << "Mode::fast";
}

struct CheckCase {
    const char* what;
    std::function<void()> check;
    std::string expected;
};

TEST(CheckMessages, ShowTheExpressionAndBothValues) {
    const std::string text = "a\"b\n\t\\";
    const char buffer[] = {'a', 'b', 'c', '\0'};
    const vaziduze::UTF16String wide(u"caf\u00E9 \U0001F600");
    int value = 7;
    const int* none = nullptr;
    const std::vector<CheckCase> cases = {
        {"EQ passing", [] { QUORUN_CHECK_EQ(Add(1, 2), 3); }, "<passed>"},
        {"EQ ints", [] { QUORUN_CHECK_EQ(Add(1, 2), 4); }, "Add(1, 2) == 4 (3 vs 4)"},
        {"NE", [] { QUORUN_CHECK_NE(Add(1, 1), 2); }, "Add(1, 1) != 2 (2 vs 2)"},
        {"LT", [] { QUORUN_CHECK_LT(5, 5); }, "5 < 5 (5 vs 5)"},
        {"LE", [] { QUORUN_CHECK_LE(-1, -2); }, "-1 <= -2 (-1 vs -2)"},
        {"GT", [] { QUORUN_CHECK_GT(2u, 3u); }, "2u > 3u (2 vs 3)"},
        {"GE", [] { QUORUN_CHECK_GE(1LL << 40, 1LL << 41); },
         "1LL << 40 >= 1LL << 41 (1099511627776 vs 2199023255552)"},
        {"LT LE GT GE passing",
         [] {
             QUORUN_CHECK_LT(1, 2);
             QUORUN_CHECK_LE(2, 2);
             QUORUN_CHECK_GT(3, 2);
             QUORUN_CHECK_GE(3, 3);
         },
         "<passed>"},
        {"bool", [] { QUORUN_CHECK_EQ(1 > 2, true); }, "1 > 2 == true (false vs true)"},
        {"std::string, quoted and escaped", [&] { QUORUN_CHECK_EQ(text, "x"); },
         "text == \"x\" (\"a\\\"b\\n\\t\\\\\" vs \"x\")"},
        {"characters", [] { QUORUN_CHECK_EQ('a', '\''); }, "'a' == '\\'' ('a' vs '\\'')"},
        {"a byte above ASCII", [] { QUORUN_CHECK_EQ('\xE9', 'e'); },
         "'\\xE9' == 'e' ('\\xE9' vs 'e')"},
        {"UTF-16 text and characters readable", [&] { QUORUN_CHECK_EQ(wide, u"cafe"); },
         "wide == u\"cafe\" (\"caf\xC3\xA9 \xF0\x9F\x98\x80\" vs \"cafe\")"},
        {"UTF-16 character", [] { QUORUN_CHECK_EQ(u'\u00E9', u'e'); },
         "u'\\u00E9' == u'e' ('\xC3\xA9' vs 'e')"},
        {"UTF-8 text readable", [] { QUORUN_CHECK_EQ(std::string("\xC3\xA9t\xC3\xA9"), "ete"); },
         "std::string(\"\\xC3\\xA9t\\xC3\\xA9\") == \"ete\" (\"\xC3\xA9t\xC3\xA9\" vs \"ete\")"},
        {"character arrays compare as texts", [&] { QUORUN_CHECK_EQ(buffer, "abc"); }, "<passed>"},
        {"C texts", [] { QUORUN_CHECK_LT("b", "a"); }, "\"b\" < \"a\" (\"b\" vs \"a\")"},
        {"null C text", [] { QUORUN_CHECK_EQ(static_cast<const char*>(nullptr), "a"); },
         "static_cast<const char*>(nullptr) == \"a\" (nullptr vs \"a\")"},
        {"doubles, shortest exact digits", [] { QUORUN_CHECK_EQ(0.1 + 0.2, 0.3); },
         "0.1 + 0.2 == 0.3 (0.30000000000000004 vs 0.3)"},
        {"float", [] { QUORUN_CHECK_EQ(1.0f / 3, 0.5f); }, "1.0f / 3 == 0.5f (0.33333334 vs 0.5)"},
        {"null pointers", [&] { QUORUN_CHECK_NE(none, nullptr); },
         "none != nullptr (nullptr vs nullptr)"},
        {"pointer passing", [&] { QUORUN_CHECK_EQ(&value, &value); }, "<passed>"},
        {"enum class", [] { QUORUN_CHECK_EQ(Colour::green, Colour::red); },
         "Colour::green == Colour::red (1 vs 0)"},
        {"unsigned enum", [] { QUORUN_CHECK_EQ(high, low); }, "high == low (200 vs 1)"},
        {"a scoped enum with operator<<", [] { QUORUN_CHECK_NE(Mode::fast, Mode::fast); },
         "Mode::fast != Mode::fast (Mode::fast vs Mode::fast)"},
        {"a type with operator<<",
         [] {
             QUORUN_CHECK_EQ((Point{1, 2}), (Point{1, 3}));
         },
         "(Point{1, 2}) == (Point{1, 3}) ((1, 2) vs (1, 3))"},
        {"an unprintable type", [] { QUORUN_CHECK_EQ(Opaque{1}, Opaque{2}); },
         "Opaque{1} == Opaque{2} (<unprintable, 8 bytes> vs <unprintable, 8 bytes>)"},
        {"CHECK", [] { QUORUN_CHECK(Add(2, 2) == 5); }, "Add(2, 2) == 5"},
        {"CHECK with a note",
         [] { QUORUN_CHECK(false) << "row " << 3 << ", " << u"\u00E9" << 'x'; },
         "false: row 3, \xC3\xA9x"},
        {"EQ with a note of a printable type",
         [] {
             QUORUN_CHECK_EQ(1, 2) << "at " << Point{4, 5} << " " << 2.5 << " " << true;
         },
         "1 == 2 (1 vs 2): at (4, 5) 2.5 true"},
        {"a note is built only when the check fails",
         [] { QUORUN_CHECK(true) << (throw std::logic_error("built"), 1); }, "<passed>"},
        {"NEAR passing", [] { QUORUN_CHECK_NEAR(1.0, 1.05, 0.1); }, "<passed>"},
        {"NEAR", [] { QUORUN_CHECK_NEAR(1, 1.5, 0.25); },
         "|1 - 1.5| <= 0.25 (1 vs 1.5, difference 0.5)"},
        {"NEAR not a number", [] { QUORUN_CHECK_NEAR(0.0 / 0.0, 1, 1e300); },
         "|0.0 / 0.0 - 1| <= 1e300 (nan vs 1, difference nan)"},
        {"THROWS passing",
         [] { QUORUN_CHECK_THROWS(throw std::out_of_range("x"), std::logic_error); }, "<passed>"},
        {"THROWS nothing thrown", [] { QUORUN_CHECK_THROWS(Add(1, 2), std::logic_error); },
         "Add(1, 2) throws std::logic_error (it threw nothing)"},
        {"THROWS another type",
         [] { QUORUN_CHECK_THROWS(throw std::runtime_error("late"), std::logic_error); },
         "throw std::runtime_error(\"late\") throws std::logic_error (it threw another: "
         "std::runtime_error: late)"},
        {"NOTHROW passing", [] { QUORUN_CHECK_NOTHROW(Add(1, 2)); }, "<passed>"},
        {"NOTHROW", [] { QUORUN_CHECK_NOTHROW(throw 42); },
         "throw 42 throws nothing (it threw int)"},
        {"a failed check inside THROWS keeps its own text",
         [] {
             const auto failing = [] { QUORUN_CHECK_EQ(1, 2); };
             QUORUN_CHECK_THROWS(failing(), std::logic_error);
         },
         "1 == 2 (1 vs 2)"},
        {"FAIL", [] { QUORUN_FAIL("not reached") << ": " << 2; }, "not reached: : 2"},
        {"a NUL in a note is shown", [] { QUORUN_CHECK(false) << std::string("a\0b", 3); },
         "false: a\\0b"},
    };
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// The whole text of a failed check outside a declared test: its location and function.
TEST(CheckMessages, EndWithTheLocationOfTheCheck) {
    int line = 0;
    const auto failing = [&] {
        line = __LINE__ + 1;
        QUORUN_CHECK_EQ(Add(1, 2), 4);
    };
    try {
        failing();
        FAIL() << "passed";
    } catch (const TestFailure& failure) {
        EXPECT_EQ(vaziduze::UTF16String(failure.Message()),
                  U(("Add(1, 2) == 4 (3 vs 4); file: " + std::string(__FILE__) +
                     "; line: " + std::to_string(line) + "; function: operator()")
                        .c_str()));
    }
}

TEST(CheckMessages, EvaluateEveryOperandOnce) {
    int calls = 0;
    const auto next = [&calls] { return ++calls; };
    const std::vector<std::function<void()>> checks = {
        [&] { QUORUN_CHECK_EQ(next(), 1); },
        [&] { QUORUN_CHECK_EQ(next(), next()); },
        [&] { QUORUN_CHECK_NE(next(), next()); },
        [&] { QUORUN_CHECK_LT(next(), 0); },
        [&] { QUORUN_CHECK_LE(next(), next()); },
        [&] { QUORUN_CHECK_GT(next(), next()); },
        [&] { QUORUN_CHECK_GE(next(), next()); },
        [&] { QUORUN_CHECK(next() == 0); },
        [&] { QUORUN_CHECK_NEAR(next(), next(), 0.5); },
        [&] { QUORUN_CHECK_NOTHROW(next()); },
        [&] { QUORUN_CHECK_THROWS(next(), int); },
    };
    const int expectedCalls[] = {1, 2, 2, 1, 2, 2, 2, 1, 2, 1, 1};
    for (std::size_t index = 0; index < checks.size(); ++index) {
        calls = 0;
        FailureOf(checks[index]);
        EXPECT_EQ(calls, expectedCalls[index]) << "check " << index;
    }
}

// Every check is one statement: it fits an unbraced if and leaves a following else to it.
TEST(CheckMessages, AreSingleStatementsInUnbracedIfAndElse) {
    for (const bool first : {true, false}) {
        const std::string failure = FailureOf([first] {
            if (first)
                QUORUN_CHECK_EQ(1, 2) << "first";
            else
                QUORUN_CHECK(false) << "second";
        });
        EXPECT_EQ(failure, first ? "1 == 2 (1 vs 2): first" : "false: second");
    }
    EXPECT_EQ(FailureOf([] {
                  if (false)
                      QUORUN_CHECK_THROWS(throw 1, int);
                  else
                      QUORUN_CHECK_NOTHROW((void)0);
              }),
              "<passed>");
}

} // namespace

// The failure text of every check, byte for byte, for operands of several types; single
// evaluation of the operands; the statement form of the checks.

#include "Utf16.h"

#include <quorunittesting/TestFailure.h>
#include <quorunittesting/Testing.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using quorunittesting::TestFailure;
using testsupport::Narrow;
using testsupport::U;

// The text of the failure the check throws, or "<passed>", with the location cut off.
std::string FailureOf(const std::function<void()>& inCheck) {
    // Only TestFailure is caught. Any other exception leaves this function and fails the calling
    // test, which is how a note that is built although its check passed would be noticed.
    try {
        inCheck();
    } catch (const TestFailure& failure) {
        const std::string text = Narrow(vaziduze::UTF16String(failure.Message()));
        // Cutting at the location keeps the expected texts free of file paths and line numbers.
        // Without the marker, find gives npos and substr keeps the whole text, as for the message
        // of a skip outside a test if it carries no location.
        return text.substr(0, text.find("; file: "));
    }
    return "<passed>";
}

// A call as an operand makes the source text, "Add(1, 2)", differ from the value, 3, so a row
// shows that a message holds both.
int Add(int inLeft, int inRight) {
    return inLeft + inRight;
}

// An aggregate with a printer and an equality, so it can be built in place, compared and shown in
// a message.
struct Point {
    int x;
    int y;
};
std::ostream& operator<<(std::ostream& inStream, const Point& inPoint) {
    // The expected texts contain this form, "(1, 2)", so a change here must be repeated in them.
    return inStream << "(" << inPoint.x << ", " << inPoint.y << ")";
}
bool operator==(const Point& inLeft, const Point& inRight) {
    return inLeft.x == inRight.x && inLeft.y == inRight.y;
}

// Compares but cannot be printed.
struct Opaque {
    // The expected text names the size of the type, "<unprintable, 8 bytes>", so another member or
    // another type here changes the message.
    long long bits;
};
bool operator==(const Opaque& inLeft, const Opaque& inRight) {
    return inLeft.bits == inRight.bits;
}

// Has no operator<<, so its values show as their numbers: green is 1 and red is 0.
enum class Colour { red, green };
// The underlying type is a character type, yet the expected texts are "200" and "1": the value has
// to be shown as an unsigned number, not as a character.
enum Level : unsigned char { low = 1, high = 200 };
enum class Mode { fast };
// With this printer the message shows "Mode::fast" instead of the number 0. The value is ignored
// because the enumeration has a single one.
std::ostream& operator<<(std::ostream& inStream, Mode) {
    return inStream << "Mode::fast";
}

// One row of the tables below: a label for the report, a callable that usually holds one check,
// and the whole text expected from FailureOf. Many callables capture the test's locals by
// reference, so a table must not outlive the test body it is built in.
struct CheckCase {
    const char* what;
    std::function<void()> check;
    std::string expected;
};

// The common form is the source text of the comparison, then both values in parentheses. The
// source text is kept as spelled, so a literal with an escape appears in the expected string with
// its backslash doubled, while the values appear as they are printed.
TEST(CheckMessages, ShowTheExpressionAndBothValues) {
    // Six characters: a, a quote, b, a newline, a tab and a backslash. They account for the "sizes
    // 6 and 1" in the expected text, and four of them need an escape.
    const std::string text = "a\"b\n\t\\";
    // Four elements, but a text of three: the row passes only if the comparison with "abc" stops
    // at the NUL.
    const char buffer[] = {'a', 'b', 'c', '\0'};
    // Seven UTF-16 units, because the last character takes a surrogate pair. The text parts from
    // "cafe" at unit 3, hence "[3]" and "sizes 7 and 4".
    const vaziduze::UTF16String wide(u"caf\u00E9 \U0001F600");
    int value = 7;
    // A typed null pointer, so that the failing NE shows "nullptr" for a pointer variable as well
    // as for the literal.
    const int* none = nullptr;
    // The characters above ASCII in the expected texts are written as UTF-8 bytes, so the
    // comparison does not depend on the encoding of this source. For narrow texts the first
    // difference is counted and shown in bytes: "\xC3\xA9t\xC3\xA9" against "ete" differs at [0]
    // with '\xC3', although the whole text is shown readable. A null C text counts as size 0 but
    // is still shown as nullptr and differs from "a".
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
             // The equal operands of LE and GE are the boundary cases. The failing row for LT, 5 <
             // 5, is their counterpart for a strict comparison.
             QUORUN_CHECK_LT(1, 2);
             QUORUN_CHECK_LE(2, 2);
             QUORUN_CHECK_GT(3, 2);
             QUORUN_CHECK_GE(3, 3);
         },
         "<passed>"},
        {"bool", [] { QUORUN_CHECK_EQ(1 > 2, true); }, "1 > 2 == true (false vs true)"},
        {"std::string, quoted and escaped", [&] { QUORUN_CHECK_EQ(text, "x"); },
         "text == \"x\" (\"a\\\"b\\n\\t\\\\\" vs \"x\", first difference at [0]: 'a' vs 'x', "
         "sizes 6 and 1)"},
        {"characters", [] { QUORUN_CHECK_EQ('a', '\''); }, "'a' == '\\'' ('a' vs '\\'')"},
        {"a byte above ASCII", [] { QUORUN_CHECK_EQ('\xE9', 'e'); },
         "'\\xE9' == 'e' ('\\xE9' vs 'e')"},
        {"UTF-16 text and characters readable", [&] { QUORUN_CHECK_EQ(wide, u"cafe"); },
         "wide == u\"cafe\" (\"caf\xC3\xA9 \xF0\x9F\x98\x80\" vs \"cafe\", first difference at "
         "[3]: "
         "'\xC3\xA9' vs 'e', sizes 7 and 4)"},
        {"UTF-16 character", [] { QUORUN_CHECK_EQ(u'\u00E9', u'e'); },
         "u'\\u00E9' == u'e' ('\xC3\xA9' vs 'e')"},
        {"UTF-8 text readable", [] { QUORUN_CHECK_EQ(std::string("\xC3\xA9t\xC3\xA9"), "ete"); },
         "std::string(\"\\xC3\\xA9t\\xC3\\xA9\") == \"ete\" (\"\xC3\xA9t\xC3\xA9\" vs \"ete\", "
         "first difference at [0]: "
         "'\\xC3' vs 'e', sizes 5 and 3)"},
        {"character arrays compare as texts", [&] { QUORUN_CHECK_EQ(buffer, "abc"); }, "<passed>"},
        {"C texts", [] { QUORUN_CHECK_LT("b", "a"); }, "\"b\" < \"a\" (\"b\" vs \"a\")"},
        {"null C text", [] { QUORUN_CHECK_EQ(static_cast<const char*>(nullptr), "a"); },
         "static_cast<const char*>(nullptr) == \"a\" (nullptr vs \"a\", first difference at [0], "
         "sizes 0 "
         "and 1)"},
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
             // The preprocessor does not treat braces as grouping, so without the extra
             // parentheses the comma in Point{1, 2} would split the macro argument. The
             // parentheses then belong to the expected source text.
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
             // Each item of the note is formatted by its own type: the point through its
             // operator<<, 2.5 with its shortest digits and true as a word. The note follows the
             // values after a colon.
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
             // The inner check throws a TestFailure, which is not the std::logic_error the outer
             // check waits for. The outer one has to let it through; otherwise the message would
             // speak of a wrong exception type and hide the comparison that failed.
             const auto failing = [] { QUORUN_CHECK_EQ(1, 2); };
             QUORUN_CHECK_THROWS(failing(), std::logic_error);
         },
         "1 == 2 (1 vs 2)"},
        {"FAIL", [] { QUORUN_FAIL("not reached") << ": " << 2; }, "not reached: : 2"},
        {"a NUL in a note is shown", [] { QUORUN_CHECK(false) << std::string("a\0b", 3); },
         "false: a\\0b"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports all wrong rows, each under its label.
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// Pointers and arrays of every character type compare as texts, never as addresses, and show
// as texts; so do the string classes of every character type.
TEST(CheckMessages, CompareTextsOfEveryCharacterType) {
    // Two arrays with the same text lie at different addresses. If addresses were compared, NE
    // would pass; the expected failure shows that the contents decide.
    const wchar_t wide[] = L"abc";
    const wchar_t wideToo[] = L"abc";
    const char32_t utf32[] = U"abc";
    const char32_t utf32Too[] = U"abc";
    const char16_t utf16[] = u"abc";
    const char16_t utf16Too[] = u"abc";
    // Points into the other array, so its equality with the first one can come only from the text.
    const wchar_t* widePointer = wideToo;
    const char32_t* utf32Pointer = utf32Too;
    // A null text is a value of its own: it is shown as nullptr without quotes and differs from
    // the empty text, while two null texts are equal.
    const wchar_t* noWide = nullptr;
    const char32_t* noUTF32 = nullptr;
    // Order goes by character code, so "a" is not greater than U+1F600 and GT fails. When one text
    // is the beginning of the other, the message gives the index and the sizes but no pair of
    // characters, since one side has none there: "x\ty" against "x" says only "[1], sizes 3 and
    // 1". The note row mixes wide and UTF-32 texts with a single character and expects them all as
    // UTF-8, without quotes.
    const std::vector<CheckCase> cases = {
        {"wchar_t arrays", [&] { QUORUN_CHECK_NE(wide, wideToo); },
         "wide != wideToo (\"abc\" vs \"abc\")"},
        {"char32_t arrays", [&] { QUORUN_CHECK_NE(utf32, utf32Too); },
         "utf32 != utf32Too (\"abc\" vs \"abc\")"},
        {"char16_t arrays", [&] { QUORUN_CHECK_NE(utf16, utf16Too); },
         "utf16 != utf16Too (\"abc\" vs \"abc\")"},
        {"wchar_t pointer and array", [&] { QUORUN_CHECK_EQ(widePointer, wide); }, "<passed>"},
        {"char32_t pointer and literal", [&] { QUORUN_CHECK_EQ(utf32Pointer, U"abc"); },
         "<passed>"},
        {"wchar_t order", [] { QUORUN_CHECK_LT(L"b", L"a"); }, "L\"b\" < L\"a\" (\"b\" vs \"a\")"},
        {"char32_t order by code", [] { QUORUN_CHECK_GT(U"a", U"\U0001F600"); },
         "U\"a\" > U\"\\U0001F600\" (\"a\" vs \"\xF0\x9F\x98\x80\")"},
        {"a null wchar_t text", [&] { QUORUN_CHECK_EQ(noWide, L""); },
         "noWide == L\"\" (nullptr vs \"\")"},
        {"null char32_t texts",
         [&] { QUORUN_CHECK_EQ(noUTF32, static_cast<const char32_t*>(nullptr)); }, "<passed>"},
        {"wchar_t characters", [] { QUORUN_CHECK_EQ(L'a', L'\u00E9'); },
         "L'a' == L'\\u00E9' ('a' vs '\xC3\xA9')"},
        {"std::wstring", [] { QUORUN_CHECK_EQ(std::wstring(L"x\ty"), L"x"); },
         "std::wstring(L\"x\\ty\") == L\"x\" (\"x\\ty\" vs \"x\", first difference at [1], sizes 3 "
         "and "
         "1)"},
        {"std::u32string", [] { QUORUN_CHECK_EQ(std::u32string(U"\u00E9"), U"e"); },
         "std::u32string(U\"\\u00E9\") == U\"e\" (\"\xC3\xA9\" vs \"e\", first difference at [0]: "
         "'\xC3\xA9' vs 'e', sizes 1 and 1)"},
        {"a note of wide texts", [] { QUORUN_CHECK(false) << L"w" << U"\u00E9" << U'!'; },
         "false: w\xC3\xA9!"},
    };
    // The rows run in order and share the locals above, which no check changes.
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// Values that differ never show the same: bytes that are no UTF-8, lone surrogates and numbers
// beyond Unicode are escaped, and every floating type shows the digits of its own precision.
TEST(CheckMessages, ShowDifferentValuesDifferently) {
    const char16_t loneHigh[] = {u'a', 0xD800, 0};
    const char16_t loneLow[] = {u'a', 0xDC00, 0};
    // A low surrogate before a high one forms no pair, so two separate four-digit escapes are
    // expected instead of one character.
    const char16_t reversedPair[] = {0xDC00, 0xD800, 0};
    // 0x110000 is the first number beyond Unicode and takes the eight-digit escape; 0xDFFF is the
    // last surrogate and takes the four-digit one.
    const char32_t beyond[] = {0x110000, 0xDFFF, 0};
    // The float rows use neighbours: above 16777216, which is 2 to the power of 24, floats are 2
    // apart, so eight digits are needed to tell 16777216 from 16777218. In the same way 1.0 +
    // 2e-16 is the double next to 1 and needs 17 digits. Comparing 0.1f with 0.1 happens in
    // double, so the float is shown with the digits it has there, 0.10000000149011612; showing
    // "0.1 vs 0.1" would hide why the check failed.
    const std::vector<CheckCase> cases = {
        {"a malformed byte and a real y with diaeresis",
         [] { QUORUN_CHECK_EQ(std::string("\xFF"), "\xC3\xBF"); },
         "std::string(\"\\xFF\") == \"\\xC3\\xBF\" (\"\\xFF\" vs \"\xC3\xBF\", first difference at "
         "[0]: '\\xFF' vs '\\xC3', sizes 1 and 2)"},
        {"stray, cut-off, overlong, surrogate and too large forms",
         [] {
             // The bars show where decoding resumes: each byte of a malformed form is escaped by
             // itself and the bar after it survives. The groups with their bars take 2, 3, 3, 4
             // and 5 bytes, and the valid character at the end takes 4, which makes the expected
             // 21. The source text in the message keeps both literal pieces with one space between
             // them.
             QUORUN_CHECK_EQ(std::string("\x80|\xE2\x82|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|"
                                         "\xF0\x9F\x98\x80"),
                             "");
         },
         "std::string(\"\\x80|\\xE2\\x82|\\xC0\\xAF|\\xED\\xA0\\x80|\\xF4\\x90\\x80\\x80|\" "
         "\"\\xF0\\x9F\\x98\\x80\") == \"\" (\"\\x80|\\xE2\\x82|\\xC0\\xAF|\\xED\\xA0\\x80|"
         "\\xF4\\x90\\x80\\x80|\xF0\x9F\x98\x80\" vs \"\", first difference at [0], sizes 21 and "
         "0)"},
        {"a malformed byte in a character array", [] { QUORUN_CHECK_EQ("a\xFE", "a"); },
         "\"a\\xFE\" == \"a\" (\"a\\xFE\" vs \"a\", first difference at [1], sizes 2 and 1)"},
        {"two lone surrogates", [&] { QUORUN_CHECK_EQ(loneHigh, loneLow); },
         "loneHigh == loneLow (\"a\\uD800\" vs \"a\\uDC00\", first difference at [1]: '\\uD800' "
         "vs '\\uDC00', sizes 2 and 2)"},
        {"a reversed pair is two lone surrogates", [&] { QUORUN_CHECK_EQ(reversedPair, u""); },
         "reversedPair == u\"\" (\"\\uDC00\\uD800\" vs \"\", first difference at [0], sizes 2 and "
         "0)"},
        {"lone surrogate characters", [] { QUORUN_CHECK_EQ(char16_t(0xD800), char16_t(0xDBFF)); },
         "char16_t(0xD800) == char16_t(0xDBFF) ('\\uD800' vs '\\uDBFF')"},
        {"UTF-32 beyond Unicode and a surrogate", [&] { QUORUN_CHECK_EQ(beyond, U""); },
         "beyond == U\"\" (\"\\U00110000\\uDFFF\" vs \"\", first difference at [0], sizes 2 and "
         "0)"},
        {"the replacement character stands for itself", [] { QUORUN_CHECK_EQ(u"\uFFFD", u""); },
         "u\"\\uFFFD\" == u\"\" (\"\xEF\xBF\xBD\" vs \"\", first difference at [0], sizes 1 and "
         "0)"},
        {"float digits", [] { QUORUN_CHECK_EQ(16777216.0f, 16777218.0f); },
         "16777216.0f == 16777218.0f (16777216 vs 16777218)"},
        {"double digits", [] { QUORUN_CHECK_EQ(1.0, 1.0 + 2e-16); },
         "1.0 == 1.0 + 2e-16 (1 vs 1.0000000000000002)"},
        {"a float and a double, both as compared", [] { QUORUN_CHECK_EQ(0.1f, 0.1); },
         "0.1f == 0.1 (0.10000000149011612 vs 0.1)"},
    };
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
    // Where long double is wider than double (the x87 format of x86 builds), its own digits.
    if (std::numeric_limits<long double>::digits == 64) {
        // With 64 digits the step above 1 is about 1.1e-19, so adding 1e-18 gives another number.
        // In double the sum would round back to 1 and the check would pass.
        EXPECT_EQ(FailureOf([] { QUORUN_CHECK_EQ(1.0L, 1.0L + 1e-18L); }),
                  "1.0L == 1.0L + 1e-18L (1 vs 1.000000000000000001)");
        // The double 0.1 is widened to long double and keeps its rounding error, which the longer
        // format can show; 0.1L is closer to one tenth and still reads back from "0.1".
        EXPECT_EQ(FailureOf([] { QUORUN_CHECK_EQ(0.1L, 0.1); }),
                  "0.1L == 0.1 (0.1 vs 0.10000000000000000555)");
    }
}

// |a - b| <= tolerance decides for every input: not a number is near nothing, two infinities
// are never near (their difference is not a number), an infinite tolerance takes any finite
// difference and the infinite one.
TEST(CheckMessages, NearFollowsItsFormulaForEveryInput) {
    // Named variables keep the messages readable: the source text becomes "|x - x| <= nan" instead
    // of a call to numeric_limits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double x = 1.0;
    // The rows follow IEEE arithmetic. Infinity minus infinity is not a number, and a comparison
    // with that is false, so equal infinities fail even with an infinite tolerance. Infinity minus
    // minus infinity is infinity, which is not greater than an infinite tolerance, so that row
    // passes. The last row uses 1, 1.5 and 0.5, which binary floating point holds exactly, so it
    // tests the equality in "<=" without any rounding.
    const std::vector<CheckCase> cases = {
        {"a tolerance that is not a number", [&] { QUORUN_CHECK_NEAR(x, x, nan); },
         "|x - x| <= nan (1 vs 1, difference 0)"},
        {"equal infinities, no tolerance", [&] { QUORUN_CHECK_NEAR(inf, inf, 0); },
         "|inf - inf| <= 0 (inf vs inf, difference nan)"},
        {"equal infinities, an infinite tolerance", [&] { QUORUN_CHECK_NEAR(-inf, -inf, inf); },
         "|-inf - -inf| <= inf (-inf vs -inf, difference nan)"},
        {"an infinity and a number", [&] { QUORUN_CHECK_NEAR(inf, x, 1e300); },
         "|inf - x| <= 1e300 (inf vs 1, difference inf)"},
        {"an infinite difference, an infinite tolerance",
         [&] { QUORUN_CHECK_NEAR(inf, -inf, inf); }, "<passed>"},
        {"a number, an infinite tolerance", [&] { QUORUN_CHECK_NEAR(x, -1e308, inf); }, "<passed>"},
        {"not a number on both sides", [&] { QUORUN_CHECK_NEAR(nan, nan, inf); },
         "|nan - nan| <= inf (nan vs nan, difference nan)"},
        {"exactly the tolerance", [&] { QUORUN_CHECK_NEAR(x, 1.5, 0.5); }, "<passed>"},
    };
    // Both outcomes are in the table, so a check that is too strict shows up as well as one that
    // is too lenient.
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// The text checks and THROWS_WITH, in both families; with no test running a non-fatal check
// throws as its fatal twin does.
TEST(CheckMessages, TextChecksAndNonFatalTwinsOutsideATest) {
    // Contains "lo w" across the space but not "low", so the two CONTAINS rows differ by that one
    // space.
    const std::string text = "hello world";
    // Its last character is above ASCII, so the ENDS_WITH row compares UTF-16 units and not bytes.
    const std::u16string wide = u"caf\u00E9";
    // An empty part ends every text, and a part longer than the text has to fail without reading
    // before the text's start: "c" does not end with "abc". A non-fatal check that merely recorded
    // its failure would leave FailureOf with "<passed>", so the EXPECT rows also prove that it
    // throws here.
    const std::vector<CheckCase> cases = {
        {"CONTAINS passing", [&] { QUORUN_CHECK_CONTAINS(text, "lo w"); }, "<passed>"},
        {"CONTAINS", [&] { QUORUN_CHECK_CONTAINS(text, "low"); },
         "text contains \"low\" (\"hello world\" vs \"low\")"},
        {"STARTS_WITH passing", [&] { QUORUN_CHECK_STARTS_WITH(text, "hello"); }, "<passed>"},
        {"STARTS_WITH", [&] { QUORUN_CHECK_STARTS_WITH(text, "world"); },
         "text starts with \"world\" (\"hello world\" vs \"world\")"},
        {"ENDS_WITH passing", [&] { QUORUN_CHECK_ENDS_WITH("abc", ""); }, "<passed>"},
        {"ENDS_WITH longer part", [&] { QUORUN_CHECK_ENDS_WITH("c", "abc"); },
         "\"c\" ends with \"abc\" (\"c\" vs \"abc\")"},
        {"UTF-16 texts", [&] { QUORUN_CHECK_ENDS_WITH(wide, u"\u00E9"); }, "<passed>"},
        {"a null text contains only the empty text",
         [] { QUORUN_CHECK_CONTAINS(static_cast<const char*>(nullptr), "a"); },
         "static_cast<const char*>(nullptr) contains \"a\" (nullptr vs \"a\")"},
        {"THROWS_WITH passing",
         [] {
             // The expected text is only part of what(): "7" is found in "index 7". The type may
             // be a base class, as std::out_of_range derives from std::logic_error.
             QUORUN_CHECK_THROWS_WITH(throw std::out_of_range("index 7"), std::logic_error, "7");
         },
         "<passed>"},
        {"THROWS_WITH another text",
         [] {
             // The type matches and only the text is wrong, so the message quotes what() instead
             // of naming the type that was thrown.
             QUORUN_CHECK_THROWS_WITH(throw std::runtime_error("late"), std::runtime_error,
                                      "early");
         },
         "throw std::runtime_error(\"late\") throws std::runtime_error with \"early\" (its what() "
         "is \"late\")"},
        {"THROWS_WITH nothing thrown",
         [] { QUORUN_CHECK_THROWS_WITH(Add(1, 2), std::exception, "x"); },
         "Add(1, 2) throws std::exception with \"x\" (it threw nothing)"},
        {"EXPECT", [] { QUORUN_EXPECT(Add(2, 2) == 5) << "note"; }, "Add(2, 2) == 5: note"},
        {"EXPECT_EQ", [] { QUORUN_EXPECT_EQ(Add(1, 2), 4); }, "Add(1, 2) == 4 (3 vs 4)"},
        {"EXPECT_NE LT LE GT GE passing",
         [] {
             // Five non-fatal checks in one row: the first to fail would throw, and its text would
             // replace "<passed>".
             QUORUN_EXPECT_NE(1, 2);
             QUORUN_EXPECT_LT(1, 2);
             QUORUN_EXPECT_LE(2, 2);
             QUORUN_EXPECT_GT(3, 2);
             QUORUN_EXPECT_GE(3, 3);
         },
         "<passed>"},
        {"EXPECT_GE", [] { QUORUN_EXPECT_GE(1, 2); }, "1 >= 2 (1 vs 2)"},
        {"EXPECT_NEAR", [] { QUORUN_EXPECT_NEAR(1, 1.5, 0.25); },
         "|1 - 1.5| <= 0.25 (1 vs 1.5, difference 0.5)"},
        {"EXPECT_THROWS", [] { QUORUN_EXPECT_THROWS(Add(1, 2), std::logic_error); },
         "Add(1, 2) throws std::logic_error (it threw nothing)"},
        {"EXPECT_NOTHROW", [] { QUORUN_EXPECT_NOTHROW(throw 42); },
         "throw 42 throws nothing (it threw int)"},
        {"EXPECT_THROWS_WITH",
         [] { QUORUN_EXPECT_THROWS_WITH(throw std::logic_error("a"), std::logic_error, "b"); },
         "throw std::logic_error(\"a\") throws std::logic_error with \"b\" (its what() is "
         "\"a\")"},
        {"EXPECT_CONTAINS", [&] { QUORUN_EXPECT_CONTAINS(text, "x"); },
         "text contains \"x\" (\"hello world\" vs \"x\")"},
        {"EXPECT_STARTS_WITH", [&] { QUORUN_EXPECT_STARTS_WITH(text, "x"); },
         "text starts with \"x\" (\"hello world\" vs \"x\")"},
        {"EXPECT_ENDS_WITH", [&] { QUORUN_EXPECT_ENDS_WITH(text, "x"); },
         "text ends with \"x\" (\"hello world\" vs \"x\")"},
        {"SKIP outside a running test", [] { QUORUN_SKIP("why"); },
         "QUORUN_SKIP outside a running test"},
    };
    // Fatal and non-fatal rows go through the same comparison, so the wording of both families has
    // to stay identical.
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

namespace shapes {
// A type its user cannot give an operator<< (say, of another library), printed by its own
// QuorunPrint found by argument-dependent lookup.
struct Handle {
    // Shown by the printer below as "handle #1", a form that no general rule for values would
    // produce.
    int id;
    bool operator==(const Handle& inOther) const { return id == inOther.id; }
};
// Must stay in the namespace of Handle: argument-dependent lookup searches there, and the checks
// have no other way to learn of this function.
void QuorunPrint(std::ostream& ioStream, const Handle& inHandle) {
    ioStream << "handle #" << inHandle.id;
}
// A range with an operator<< of its own, which wins.
struct Bag {
    // With begin and end it could be printed like any sequence, so it tests which of two possible
    // printers is chosen.
    std::vector<int> items;
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool operator==(const Bag& inOther) const { return items == inOther.items; }
};
std::ostream& operator<<(std::ostream& ioStream, const Bag& inBag) {
    // Prints the number of items, so the expected "bag of 1" cannot be mistaken for the sequence
    // form "{1}".
    return ioStream << "bag of " << inBag.items.size();
}
// Look like a pair, a tuple and the empty optional's marker, and are none of them.
struct Pairish {
    // Has the member names of std::pair, but the expected text is "<unprintable, 8 bytes>", the
    // size of two ints.
    int first;
    int second;
    // Returns false even for equal values, so an EQ check of two identical objects fails and shows
    // how they are printed.
    bool operator==(const Pairish&) const { return false; }
};
template <typename A, typename B> struct Couple {
    // As Couple<int, char> it takes 8 bytes, 4 for the int and 1 for the char plus padding; the
    // expected text relies on that size.
    A a;
    B b;
    bool operator==(const Couple&) const { return false; }
};
// Gives Couple one feature of a tuple, a get that lookup can find. No std::tuple_size goes with
// it, and the type is expected to stay unprintable.
template <std::size_t I, typename A, typename B> const A& get(const Couple<A, B>& inCouple) {
    return inCouple.a;
}
// Like the type of std::nullopt it has no data and no default constructor. It must still show as
// "<unprintable, 1 byte>", an empty class having size 1, and not as "nullopt".
struct Marker {
    explicit Marker(int) {}
    bool operator==(const Marker&) const { return false; }
};
void swap(Marker&, Marker&) {}
// Tuple-shaped, with a printer of its own, which wins.
template <typename A> struct Single {
    // Comes with a get as Couple does, but also with a QuorunPrint, so the expected text is
    // "single 1".
    A a;
    bool operator==(const Single&) const { return false; }
};
template <std::size_t I, typename A> const A& get(const Single<A>& inSingle) {
    return inSingle.a;
}
// A template, so the check has to find it by lookup and deduce the element type from the value.
template <typename A> void QuorunPrint(std::ostream& ioStream, const Single<A>& inSingle) {
    ioStream << "single " << inSingle.a;
}
} // namespace shapes

// Values of standard types, found by their shape, in both families; an _EQ of two sequences or
// texts also says where they differ.
TEST(CheckMessages, ShowValuesOfStandardTypes) {
    using namespace std::chrono_literals;
    // These three vectors give the two kinds of difference: the first and second disagree at index
    // 2, while the third simply ends there.
    const std::vector<int> v = {1, 2, 3};
    const std::vector<int> w = {1, 2, 4};
    const std::vector<int> shorter = {1, 2};
    // Far more than the 32 elements a message shows, so the text must be cut and the count of 1000
    // added.
    std::vector<int> many(1000);
    for (std::size_t index = 0; index < many.size(); ++index) {
        // Counting from 1 makes the shown part run from 1 to 32, so a cut one element early or
        // late is visible.
        many[index] = static_cast<int>(index + 1);
    }
    // The elements are pairs, but within a map they are expected as "key: value" and not in the
    // parentheses of a pair.
    const std::map<std::string, int> counts = {{"a", 1}, {"b", 2}};
    // The inner vectors are printed by the same rules as the outer one, which gives braces within
    // braces.
    const std::vector<std::vector<int>> nested = {{1}, {2, 3}};
    // One optional with a value and one without: the first shows its value alone, the second shows
    // "nullopt".
    const std::optional<int> some = 3;
    const std::optional<std::string> none;
    // Holds the second alternative, so the message shows the quoted text; the operand it is
    // compared with holds the first and shows 2.
    const std::variant<int, std::string> held = std::string("x");
    // Both smart pointers are empty because an address would change from run to run, while
    // "nullptr" can be expected literally.
    const std::unique_ptr<int> empty;
    const std::shared_ptr<int> alsoEmpty;
    const std::pair<int, std::string> pair = {1, "a"};
    const std::tuple<int, std::string> tuple = {1, "a"};
    // Variables instead of literals, because std::tie binds to lvalues. The tuple of references
    // has to show the values referred to, 2 and "b".
    int number = 2;
    std::string name = "b";
    // A sequence without random access, so printing has to work with plain iteration. Its
    // characters appear singly in quotes and not as one text.
    const std::list<char> letters = {'a', 'b'};
    // Many rows use NE with the same object on both sides: it must fail, so the message shows how
    // the value is printed, and NE adds no first difference. EQ adds one for sequences and texts.
    // Optionals, variants and tuples get only their values. A std::filesystem::path iterates over
    // elements that are paths themselves, so printing it as a range would lead into itself; its
    // row expects a quoted text.
    const std::vector<CheckCase> cases = {
        {"sequences that differ", [&] { QUORUN_CHECK_EQ(v, w); },
         "v == w ({1, 2, 3} vs {1, 2, 4}, first difference at [2]: 3 vs 4, sizes 3 and 3)"},
        {"a shorter sequence", [&] { QUORUN_EXPECT_EQ(shorter, v); },
         "shorter == v ({1, 2} vs {1, 2, 3}, first difference at [2], sizes 2 and 3)"},
        {"the first 32 elements and the count", [&] { QUORUN_CHECK_NE(many, many); },
         "many != many ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
         "21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, ...} (1000 elements) vs {1, 2, 3, 4, 5, "
         "6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, "
         "29, 30, 31, 32, ...} (1000 elements))"},
        {"a map", [&] { QUORUN_CHECK_NE(counts, counts); },
         "counts != counts ({\"a\": 1, \"b\": 2} vs {\"a\": 1, \"b\": 2})"},
        {"nested and other containers", [&] { QUORUN_CHECK_NE(nested, nested); },
         "nested != nested ({{1}, {2, 3}} vs {{1}, {2, 3}})"},
        {"a list of characters", [&] { QUORUN_CHECK_NE(letters, letters); },
         "letters != letters ({'a', 'b'} vs {'a', 'b'})"},
        {"optionals", [&] { QUORUN_CHECK_EQ(some, std::optional<int>()); },
         "some == std::optional<int>() (3 vs nullopt)"},
        {"an empty optional", [&] { QUORUN_EXPECT_EQ(none, std::optional<std::string>("y")); },
         "none == std::optional<std::string>(\"y\") (nullopt vs \"y\")"},
        {"a variant shows what it holds",
         [&] { QUORUN_CHECK_EQ(held, (std::variant<int, std::string>(2))); },
         "held == (std::variant<int, std::string>(2)) (\"x\" vs 2)"},
        {"smart pointers", [&] { QUORUN_CHECK_NE(empty, nullptr); },
         "empty != nullptr (nullptr vs nullptr)"},
        {"a shared pointer", [&] { QUORUN_CHECK(alsoEmpty != nullptr) << alsoEmpty; },
         "alsoEmpty != nullptr: nullptr"},
        {"pairs", [&] { QUORUN_CHECK_NE(pair, pair); }, "pair != pair ((1, \"a\") vs (1, \"a\"))"},
        {"tuples", [&] { QUORUN_CHECK_NE(tuple, tuple); },
         "tuple != tuple ((1, \"a\") vs (1, \"a\"))"},
        {"tuples of references",
         [&] { QUORUN_EXPECT_EQ(std::make_tuple(1, std::string("a")), std::tie(number, name)); },
         "std::make_tuple(1, std::string(\"a\")) == std::tie(number, name) ((1, \"a\") vs (2, "
         "\"b\"))"},
        {"a tuple of three",
         [] {
             // Three different types in one tuple, each expected in its own form: a quoted
             // character, the shortest digits and "nullptr".
             QUORUN_CHECK_NE(std::make_tuple('c', 2.5, nullptr),
                             std::make_tuple('c', 2.5, nullptr));
         },
         "std::make_tuple('c', 2.5, nullptr) != std::make_tuple('c', 2.5, nullptr) (('c', 2.5, "
         "nullptr) vs ('c', 2.5, nullptr))"},
        {"tuples in a sequence",
         [] {
             // A tuple of one element keeps its parentheses, so in the sequence it reads "({(1)}
             // vs {(1)})" and cannot be confused with a plain int.
             QUORUN_CHECK_NE(std::vector<std::tuple<int>>{{1}}, std::vector<std::tuple<int>>{{1}});
         },
         "std::vector<std::tuple<int>>{{1}} != std::vector<std::tuple<int>>{{1}} ({(1)} vs {(1)})"},
        {"nullopt itself", [&] { QUORUN_CHECK_EQ(some, std::nullopt); },
         "some == std::nullopt (3 vs nullopt)"},
        {"nullopt in a note", [] { QUORUN_EXPECT(false) << std::nullopt; }, "false: nullopt"},
        {"only a pair's shape is a pair",
         [] {
             // The extra parentheses protect the comma from the preprocessor and reappear in the
             // message. The operands hold equal numbers; the check fails because operator==
             // returns false.
             QUORUN_CHECK_EQ((shapes::Pairish{1, 2}), (shapes::Pairish{1, 2}));
         },
         "(shapes::Pairish{1, 2}) == (shapes::Pairish{1, 2}) (<unprintable, 8 bytes> vs "
         "<unprintable, "
         "8 bytes>)"},
        {"only a tuple's shape is a tuple",
         [] {
             // Here the commas in the template arguments need the parentheses too, since angle
             // brackets do not group for the preprocessor either.
             QUORUN_EXPECT_EQ((shapes::Couple<int, char>{1, 'x'}),
                              (shapes::Couple<int, char>{1, 'x'}));
         },
         "(shapes::Couple<int, char>{1, 'x'}) == (shapes::Couple<int, char>{1, 'x'}) "
         "(<unprintable, 8 "
         "bytes> vs <unprintable, 8 bytes>)"},
        {"an empty class is not nullopt",
         [] { QUORUN_CHECK_EQ(shapes::Marker(1), shapes::Marker(1)); },
         "shapes::Marker(1) == shapes::Marker(1) (<unprintable, 1 byte> vs <unprintable, 1 "
         "byte>)"},
        {"a user's printer wins over the tuple shape",
         [] { QUORUN_EXPECT_EQ(shapes::Single<int>{1}, shapes::Single<int>{1}); },
         "shapes::Single<int>{1} == shapes::Single<int>{1} (single 1 vs single 1)"},
        {"durations", [] { QUORUN_CHECK_EQ(1500ms, 2s); }, "1500ms == 2s (1500ms vs 2s)"},
        {"duration units",
         [] {
             // Periods with a usual unit take its suffix. Others show their ratio to a second in
             // brackets: tenths of a second read "8[1/10]s" and units of seven seconds "9[7]s".
             // The last item shows that a floating count keeps its fraction. The commas stand
             // outside the macro's argument list, so they need no extra parentheses.
             QUORUN_CHECK(false) << 3ns << " " << 4us << " " << 5s << " " << 6min << " " << 7h
                                 << " " << std::chrono::duration<int, std::ratio<1, 10>>(8) << " "
                                 << std::chrono::duration<int, std::ratio<7>>(9) << " "
                                 << std::chrono::duration<double>(1.5);
         },
         "false: 3ns 4us 5s 6min 7h 8[1/10]s 9[7]s 1.5s"},
        {"paths are texts, never ranges",
         [] { QUORUN_CHECK_EQ(std::filesystem::path("/a/b"), std::filesystem::path("/a/c")); },
         "std::filesystem::path(\"/a/b\") == std::filesystem::path(\"/a/c\") (\"/a/b\" vs "
         "\"/a/c\")"},
        {"bytes", [] { QUORUN_CHECK_EQ(std::byte{42}, std::byte{7}); },
         "std::byte{42} == std::byte{7} (0x2a vs 0x07)"},
        {"nullptr", [] { QUORUN_CHECK(false) << nullptr; }, "false: nullptr"},
        {"a user's QuorunPrint", [] { QUORUN_CHECK_EQ(shapes::Handle{1}, shapes::Handle{2}); },
         "shapes::Handle{1} == shapes::Handle{2} (handle #1 vs handle #2)"},
        {"a user's operator<< wins over the shape",
         [] {
             // The outer braces build the Bag and the inner ones its vector. No first difference
             // is expected here, although a Bag can be iterated.
             QUORUN_CHECK_EQ((shapes::Bag{{1}}), (shapes::Bag{{1, 2}}));
         },
         "(shapes::Bag{{1}}) == (shapes::Bag{{1, 2}}) (bag of 1 vs bag of 2)"},
        {"texts say where they differ, in units",
         [] { QUORUN_CHECK_EQ(std::string("abc"), "abd"); },
         "std::string(\"abc\") == \"abd\" (\"abc\" vs \"abd\", first difference at [2]: 'c' vs "
         "'d', sizes 3 and 3)"},
        {"UTF-16 texts in UTF-16 units",
         [] { QUORUN_CHECK_EQ(std::u16string(u"\U0001F600a"), u"\U0001F600b"); },
         "std::u16string(u\"\\U0001F600a\") == u\"\\U0001F600b\" (\"\xF0\x9F\x98\x80"
         "a\" vs "
         "\"\xF0\x9F\x98\x80"
         "b\", first difference at [2]: 'a' vs 'b', sizes 3 and 3)"},
    };
    // In the last row above, the first character takes two UTF-16 units, so the texts differ at
    // [2] and have size 3. Its expected string is split before "a" and "b" because both are
    // hexadecimal digits and would be read as part of the "\x80" escape.
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// A value whose printing throws.
struct Throwing {
    // The two objects in the EQ row have different ids, so the comparison itself fails normally
    // and only the printing throws.
    int id;
    bool operator==(const Throwing& inOther) const { return id == inOther.id; }
};
std::ostream& operator<<(std::ostream&, const Throwing&) {
    // Throws before writing anything, so the message has the placeholder with the exception's type
    // and text exactly where the value would stand.
    throw std::runtime_error("boom");
}

// A check whose note or value printer throws still fails with its own text, saying so; a
// character array without a NUL compares as the text it holds, never read beyond its end.
TEST(CheckMessages, SurviveThrowingPrintersAndUnterminatedArrays) {
    // Exactly three elements and no NUL, so the size of the array is the only thing that can end
    // the text. Reading on for a terminator would leave the array.
    const char unterminated[3] = {'a', 'b', 'c'};
    // The same for 16-bit units: the text "xy" has to end after the second element.
    const char16_t wideUnterminated[2] = {u'x', u'y'};
    // The first row streams another text after the throwing value and expects it in the message,
    // so one failing item must not end the note. In the GE row "abc" is the beginning of "abcd"
    // and therefore smaller, so the check fails and shows the array as "abc".
    const std::vector<CheckCase> cases = {
        {"a note that throws", [] { QUORUN_CHECK(false) << "before " << Throwing{1} << " after"; },
         "false: before <printing threw std::runtime_error: boom> after"},
        {"values that throw", [] { QUORUN_EXPECT_EQ(Throwing{1}, Throwing{2}); },
         "Throwing{1} == Throwing{2} (<printing threw std::runtime_error: boom> vs <printing "
         "threw std::runtime_error: boom>)"},
        {"an unterminated array equals its text", [&] { QUORUN_CHECK_EQ(unterminated, "abc"); },
         "<passed>"},
        {"an unterminated array is shorter than a longer text",
         [&] { QUORUN_CHECK_GE(unterminated, "abcd"); },
         "unterminated >= \"abcd\" (\"abc\" vs \"abcd\")"},
        {"an unterminated UTF-16 array", [&] { QUORUN_CHECK_NE(wideUnterminated, u"xy"); },
         "wideUnterminated != u\"xy\" (\"xy\" vs \"xy\")"},
    };
    for (const CheckCase& check : cases) {
        EXPECT_EQ(FailureOf(check.check), check.expected) << check.what;
    }
}

// The whole text of a failed check outside a declared test: its location and function.
TEST(CheckMessages, EndWithTheLocationOfTheCheck) {
    // Filled in by the lambda, so the expected text follows the check when lines are added above
    // it.
    int line = 0;
    const auto failing = [&] {
        // The check has to stay on the line directly after this one. Anything inserted between the
        // two, even a comment, makes the expected number wrong.
        line = __LINE__ + 1;
        QUORUN_CHECK_EQ(Add(1, 2), 4);
    };
    try {
        failing();
        // Reached only if the check did not throw; without it a check that passes by mistake would
        // let the test succeed.
        FAIL() << "passed";
    } catch (const TestFailure& failure) {
        // Compares the complete message, which FailureOf would have cut. The function is
        // "operator()" because the check stands in a lambda.
        EXPECT_EQ(vaziduze::UTF16String(failure.Message()),
                  U(("Add(1, 2) == 4 (3 vs 4); file: " + std::string(__FILE__) +
                     "; line: " + std::to_string(line) + "; function: operator()")
                        .c_str()));
    }
}

// Counts calls instead of comparing texts. An operand evaluated once for the comparison and again
// for the message would raise the count above the expected one.
TEST(CheckMessages, EvaluateEveryOperandOnce) {
    int calls = 0;
    // Returns a new number on each call, so two operands in one check differ, and a second
    // evaluation changes the counter even when it has no effect on the result.
    const auto next = [&calls] { return ++calls; };
    // The position in this list ties each check to its entry in expectedCalls, so a check added
    // here needs a number at the same place there. Some checks pass, such as the first, where 1
    // equals 1, and some fail, such as LT, where 1 is not below 0, so both paths are counted.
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
    // One call for each next() written in the check: NEAR has two besides its fixed tolerance, and
    // THROWS has one although nothing is thrown.
    const int expectedCalls[] = {1, 2, 2, 1, 2, 2, 2, 1, 2, 1, 1};
    for (std::size_t index = 0; index < checks.size(); ++index) {
        // The checks share one counter, so it must start at zero for each; the first would
        // otherwise depend on nothing, but the later ones on all before them.
        calls = 0;
        // Used only to absorb the failure of a failing check; the text does not matter here.
        FailureOf(checks[index]);
        EXPECT_EQ(calls, expectedCalls[index]) << "check " << index;
    }
}

// Every check is one statement: it fits an unbraced if and leaves a following else to it.
TEST(CheckMessages, AreSingleStatementsInUnbracedIfAndElse) {
    // Both values are needed, because a wrongly bound else shows only when the condition is false.
    for (const bool first : {true, false}) {
        const std::string failure = FailureOf([first] {
            // If a check expanded to a bare if, the else below would belong to it. With first
            // false nothing would run then, and the result would be "<passed>" instead of "false:
            // second". The notes show that the statement still accepts a stream in this position.
            if (first)
                QUORUN_CHECK_EQ(1, 2) << "first";
            else
                QUORUN_CHECK(false) << "second";
        });
        EXPECT_EQ(failure, first ? "1 == 2 (1 vs 2): first" : "false: second");
    }
    // The same for the two checks about exceptions, here without a note. The branch with THROWS
    // must not run, and (void)0 is an expression without a value that throws nothing, so the
    // expected result is a pass.
    EXPECT_EQ(FailureOf([] {
                  if (false)
                      QUORUN_CHECK_THROWS(throw 1, int);
                  else
                      QUORUN_CHECK_NOTHROW((void)0);
              }),
              "<passed>");
}

} // namespace

/*
 * Table-driven checks of the conversions between byte text, UTF-16 and numbers. The two decoders
 * differ on malformed input: AsciiToUTF16 keeps each byte it cannot decode as a unit of the same
 * value, while UTF8to16 puts U+FFFD in place of a broken sequence. UTF16to8 is checked by taking
 * the table of valid texts back to its bytes, and by lone surrogates, which become U+FFFD as well.
 */
#include "Utf16.h"

#include <vaziduze/Conversions.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using vaziduze::UTF16String;
using vaziduze::UTF8String;
using vaziduze::utility::AsciiToUTF16;
using vaziduze::utility::NumberToString;
using vaziduze::utility::UTF16to8;
using vaziduze::utility::UTF8to16;

// Passes the length along, so a zero byte is text like any other and does not end the input.
UTF16String Decode(const std::string& inBytes) {
    return UTF8to16(inBytes.data(), inBytes.size());
}

// Takes counted units, which may hold lone surrogates, and copies the result by its size into a
// std::string the assertions can compare.
std::string Encode(const std::u16string& inUnits) {
    const UTF8String bytes = UTF16to8(inUnits.data(), inUnits.size());
    return std::string(bytes.data(), bytes.size());
}

// Well-formed UTF-8 is decoded; every byte outside a whole well-formed sequence is kept as the
// unit of its value, so no byte is lost and nothing is replaced.
TEST(AsciiToUTF16, DecodesWellFormedUTF8AndKeepsEveryOtherByteAsItsOwnUnit) {
    struct Case {
        const char* bytes;
        std::u16string units;
        const char* what;
    };
    // A hex escape takes in every hex digit that follows, so "\xE9" and "b" are written as two
    // literals; joined, they would read as one escape too large for a char.
    const std::vector<Case> cases = {
        {"Math.Add", u"Math.Add", "ASCII"},
        {"", u"", "empty"},
        {"\x7F", u"\u007F", "the last ASCII byte"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600",
         "two-, three- and four-byte sequences"},
        {"\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u0080\u07FF\uFFFF\U0010FFFF",
         "the ends of every length"},
        {"\x80\xFF", u"\u0080\u00FF", "a stray continuation byte and a byte that is never UTF-8"},
        {"d\xE9j\xE0", u"d\u00E9j\u00E0", "Latin-1 text"},
        {"a\xC3\xA9\xE9"
         "b",
         u"a\u00E9\u00E9b", "valid and invalid mixed"},
        {"\xC3", u"\u00C3", "a sequence cut off by the end"},
        {"\xE2\x82x", u"\u00E2\u0082x", "a sequence cut off by ASCII"},
        {"\xC3\xC3\xA9", u"\u00C3\u00E9", "a lead byte before a whole sequence"},
        {"\xC0\x80\xC1\xBF", u"\u00C0\u0080\u00C1\u00BF", "overlong two-byte forms"},
        {"\xE0\x80\xAF", u"\u00E0\u0080\u00AF", "an overlong three-byte form"},
        {"\xF0\x80\x80\xAF", u"\u00F0\u0080\u0080\u00AF", "an overlong four-byte form"},
        {"\xED\xA0\x80\xED\xBF\xBF", u"\u00ED\u00A0\u0080\u00ED\u00BF\u00BF",
         "surrogate-range forms"},
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080", "a value above U+10FFFF"},
    };
    // After a byte that fits no sequence, decoding resumes at the very next byte: in C3 C3 A9 the
    // first C3 becomes U+00C3, and C3 A9 is still decoded to U+00E9.
    for (const Case& text : cases) {
        EXPECT_EQ(AsciiToUTF16(text.bytes), UTF16String(text.units.data(), text.units.size()))
            << text.what;
    }
    EXPECT_EQ(AsciiToUTF16(nullptr), UTF16String());
}

// Every byte string of up to two bytes: the result never loses a byte (no more units than
// bytes, at least one unit for every sequence) and never holds U+FFFD it was not given.
TEST(AsciiToUTF16, KeepsEveryTwoByteInputWithoutReplacement) {
    // Both loops start at 1 because the function reads up to a terminating zero; a zero byte would
    // cut the input short.
    for (int first = 1; first < 256; ++first) {
        for (int second = 1; second < 256; ++second) {
            const char bytes[] = {static_cast<char>(first), static_cast<char>(second), 0};
            const UTF16String units = AsciiToUTF16(bytes);
            // Two bytes give a single unit only when they form one sequence, as C3 A9 gives
            // U+00E9. In every other case both byte values must come back in order.
            const bool decoded = units.size() == 1;
            ASSERT_TRUE(decoded || (units[0] == first && units[1] == second))
                << first << " " << second;
            // U+FFFD takes three bytes in UTF-8, so two bytes cannot encode it; finding it here
            // would mean a byte was replaced.
            ASSERT_NE(units[0], char16_t(0xFFFD)) << first << " " << second;
        }
    }
}

struct ValidText {
    const char* bytes;
    const char16_t* units;
};

// Holds the first and last code point of the two-, three- and four-byte lengths, and U+D7FF and
// U+E000 on either side of the surrogates. Tests use the table in both directions, so each entry
// must be well-formed and free of zero units, since the pointers carry no length.
const std::vector<ValidText> kValidTexts = {
    {"", u""},
    {"ASCII text ~\x7F", u"ASCII text ~\u007F"},
    {"\xC2\x80 \xC3\xA9 \xDF\xBF", u"\u0080 \u00E9 \u07FF"},
    {"\xE0\xA0\x80 \xE2\x82\xAC \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF",
     u"\u0800 \u20AC \uD7FF \uE000 \uFFFF"},
    {"\xF0\x90\x80\x80 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", u"\U00010000 \U0001F600 \U0010FFFF"},
};

TEST(UTF8to16, DecodesValidSequencesOfEveryLength) {
    for (const ValidText& text : kValidTexts) {
        EXPECT_EQ(UTF8to16(UTF8String(text.bytes)), UTF16String(text.units)) << text.bytes;
    }
}

TEST(UTF8to16, KeepsEmbeddedNulsOfACountedText) {
    // Without the count of 3, both literals would end at the zero and the test would compare just
    // "a".
    EXPECT_EQ(Decode(std::string("a\0b", 3)), UTF16String(u"a\0b", 3));
}

TEST(UTF16to8, EncodesValidTextBackToTheSameBytes) {
    for (const ValidText& text : kValidTexts) {
        const UTF8String bytes = UTF16to8(UTF16String(text.units));
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), std::string(text.bytes)) << text.bytes;
        EXPECT_EQ(UTF8to16(bytes), UTF16String(text.units)) << text.bytes;
    }
}

struct InvalidText {
    std::string bytes;
    const char16_t* units;
    const char* what;
};

TEST(UTF8to16, ReplacesEveryMalformedSequenceAndKeepsWhatFollows) {
    // The number of U+FFFD depends on how far a sequence was still possible. E2 82 at the end is a
    // valid beginning and gives one; in E0 80 AF the 80 may not follow E0, so each of the three
    // bytes gives its own. The byte that breaks a sequence is looked at afresh, so F0 9F 98 C3 A9
    // ends in U+00E9.
    const std::vector<InvalidText> cases = {
        {"a\x80z", u"a\uFFFDz", "stray continuation byte"},
        {"\xBF\xBF", u"\uFFFD\uFFFD", "two stray continuation bytes"},
        {"\xFF!", u"\uFFFD!", "byte that never starts a sequence"},
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "lead byte beyond U+10FFFF"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "value above U+10FFFF"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "overlong two-byte form"},
        {"\xC1\xBF", u"\uFFFD\uFFFD", "overlong two-byte form of U+007F"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", "overlong three-byte form"},
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "overlong four-byte form"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "encoded high surrogate"},
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD", "encoded low surrogate"},
        {"\xC3", u"\uFFFD", "two-byte sequence cut off at the end"},
        {"\xE2\x82", u"\uFFFD", "three-byte sequence cut off at the end"},
        {"\xF0\x9F\x98", u"\uFFFD", "four-byte sequence cut off at the end"},
        {"\xE2\x82z", u"\uFFFDz", "three-byte sequence cut off by ASCII"},
        {"\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9", "four-byte sequence cut off by a new lead"},
        {"\xC3\xC3\xA9", u"\uFFFD\u00E9", "lead byte followed by a lead byte"},
        {"\xE2\x82\xAC\x80\xE2\x82\xAC", u"\u20AC\uFFFD\u20AC", "stray byte between valid ones"},
    };
    for (const InvalidText& text : cases) {
        EXPECT_EQ(Decode(text.bytes), UTF16String(text.units)) << text.what;
    }
}

TEST(UTF8to16, SurvivesEveryTwoByteInputAndNeverGrowsBeyondOneUnitPerByte) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // An ASCII byte is never part of a longer sequence, so the closing 'x' must survive as
            // the last unit whatever stands before it. Zero bytes are included, as the text is
            // counted.
            const std::string bytes{static_cast<char>(first), static_cast<char>(second), 'x'};
            const UTF16String units = Decode(bytes);
            ASSERT_LE(units.size(), bytes.size());
            ASSERT_EQ(units.back(), u'x') << first << " " << second;
        }
    }
}

TEST(UTF16to8, ReplacesLoneSurrogatesAndKeepsWhatFollows) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Encode(u"a\xD83D"), "a" + replacement);
    EXPECT_EQ(Encode(u"\xDE00z"), replacement + "z");
    EXPECT_EQ(Encode(u"\xD83Dz"), replacement + "z");
    // Low before high is no pair, so each half is replaced on its own.
    EXPECT_EQ(Encode(u"\xDE00\xD83D"), replacement + replacement);
    // The first high surrogate is followed by another high one and is replaced alone; the second
    // still pairs with DE00 to give U+1F600.
    EXPECT_EQ(Encode(u"\xD83D\xD83D\xDE00"), replacement + "\xF0\x9F\x98\x80");
}

TEST(NumberToString, WritesSignedDecimalDigits) {
    EXPECT_EQ(NumberToString(0), UTF16String(u"0"));
    EXPECT_EQ(NumberToString(9), UTF16String(u"9"));
    EXPECT_EQ(NumberToString(-10), UTF16String(u"-10"));
    EXPECT_EQ(NumberToString(1000000), UTF16String(u"1000000"));
    EXPECT_EQ(NumberToString(std::numeric_limits<std::int64_t>::max()),
              UTF16String(u"9223372036854775807"));
    // The magnitude of the minimum is one more than the maximum, so it cannot be negated within 64
    // signed bits.
    EXPECT_EQ(NumberToString(std::numeric_limits<std::int64_t>::min()),
              UTF16String(u"-9223372036854775808"));
}

} // namespace

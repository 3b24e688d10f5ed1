/*
 * Checks which UTF-16 units the output stream produces for text, characters, integers and
 * manipulators, using a string stream as the sink. Most tests pass a lambda to Written, which runs
 * it on a fresh stream and returns the collected text. The flush and str tests hold the stream
 * themselves because they look at its state between writes.
 */
#include "Utf16.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vaziduze::oUTF16StringStream;
using vaziduze::UTF16OutputStream;
using vaziduze::UTF16String;

// The callback gets the stream as its base type, so the operators tested are those of
// UTF16OutputStream.
UTF16String Written(const std::function<void(UTF16OutputStream&)>& inWrite) {
    oUTF16StringStream out;
    inWrite(out);
    return out.str();
}

TEST(UTF16OutputStreamText, WritesEveryKindOfUTF16Text) {
    const UTF16String text(u"ab\u00E9\U0001F600");
    EXPECT_EQ(Written([&](UTF16OutputStream& out) { out << text; }), text);
    // The view covers two of the three units, so the length decides where writing stops, not the
    // terminator.
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << std::u16string_view(u"xyz", 2); }),
              UTF16String(u"xy"));
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << u"\u4E2D!"; }), UTF16String(u"\u4E2D!"));
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << u'\u00FF' << u'z'; }),
              UTF16String(u"\u00FFz"));
    // put and write return the stream and can be chained; a count of 0 writes nothing even though
    // the pointer holds text.
    EXPECT_EQ(
        Written([](UTF16OutputStream& out) { out.put(u'p').write(u"qrs", 3).write(u"t", 0); }),
        UTF16String(u"pqrs"));
}

// A null pointer of either width is skipped and leaves the stream usable, which the "end" after it
// proves.
TEST(UTF16OutputStreamText, NullTextsWriteNothing) {
    const char* narrow = nullptr;
    const char16_t* wide = nullptr;
    EXPECT_EQ(Written([&](UTF16OutputStream& out) { out << narrow << wide << "end"; }),
              UTF16String(u"end"));
}

TEST(UTF16OutputStreamText, WidensNarrowTextOneByteToOneUnit) {
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << "plain"; }), UTF16String(u"plain"));
    // The UTF-8 bytes of U+00E9 are not decoded: each byte becomes the unit of its value.
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << "\xC3\xA9"; }),
              UTF16String(u"\u00C3\u00A9"));
    // The length is given on both sides because the text has a zero byte in the middle, where a
    // plain literal would end. The byte FF becomes 00FF.
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << std::string("a\0\xFF", 3); }),
              UTF16String(u"a\0\u00FF", 3));
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << 'c' << '\x80'; }),
              UTF16String(u"c\u0080"));
    // A signed char of -1 must give 00FF; widening it with its sign would give FFFF.
    EXPECT_EQ(Written([](UTF16OutputStream& out) {
                  out << static_cast<unsigned char>(0xC3) << static_cast<signed char>(-1);
              }),
              UTF16String(u"\u00C3\u00FF"));
}

TEST(UTF16OutputStreamText, WidensLongNarrowTextCompletelyAndInOrder) {
    std::string bytes;
    UTF16String expected;
    for (int index = 0; index < 1000; ++index) {
        // Gives values from 1 to 255 and never 0, since the c_str() write below would stop at a
        // zero byte. Index 0 gives 1, index 1 gives 8, and index 37 gives 259 % 255 + 1 = 5. As 7
        // and 255 share no factor, all 255 values occur before the sequence repeats.
        const auto byte = static_cast<unsigned char>(index * 7 % 255 + 1);
        bytes.push_back(static_cast<char>(byte));
        // The byte is unsigned here, so values from 80 to FF hex widen without sign extension.
        expected.push_back(byte);
    }
    EXPECT_EQ(Written([&](UTF16OutputStream& out) { out << bytes; }), expected);
    EXPECT_EQ(Written([&](UTF16OutputStream& out) { out << bytes.c_str(); }), expected);
}

// Each case wraps its write in a function, so that values of different integer types fit in one
// table and still pick their own overload.
struct IntegerCase {
    std::function<void(UTF16OutputStream&)> write;
    const char16_t* expected;
};

// The smallest signed values matter because their magnitude does not fit the same type:
// -2147483648 has no positive int counterpart. Booleans come out as digits, so true then false
// gives "10".
TEST(UTF16OutputStreamNumbers, WritesPlainDecimalDigitsOfEveryIntegerType) {
    const std::vector<IntegerCase> cases = {
        {[](UTF16OutputStream& out) { out << 0; }, u"0"},
        {[](UTF16OutputStream& out) { out << -1; }, u"-1"},
        {[](UTF16OutputStream& out) { out << 1234567; }, u"1234567"},
        {[](UTF16OutputStream& out) { out << INT_MIN; }, u"-2147483648"},
        {[](UTF16OutputStream& out) { out << static_cast<short>(SHRT_MIN); }, u"-32768"},
        {[](UTF16OutputStream& out) { out << static_cast<unsigned short>(USHRT_MAX); }, u"65535"},
        {[](UTF16OutputStream& out) { out << UINT_MAX; }, u"4294967295"},
        {[](UTF16OutputStream& out) { out << -100L; }, u"-100"},
        {[](UTF16OutputStream& out) { out << 0UL; }, u"0"},
        {[](UTF16OutputStream& out) { out << LLONG_MAX; }, u"9223372036854775807"},
        {[](UTF16OutputStream& out) { out << ULLONG_MAX; }, u"18446744073709551615"},
        {[](UTF16OutputStream& out) { out << std::numeric_limits<std::int64_t>::min(); },
         u"-9223372036854775808"},
        {[](UTF16OutputStream& out) { out << std::numeric_limits<std::int64_t>::max(); },
         u"9223372036854775807"},
        {[](UTF16OutputStream& out) { out << std::int64_t{0}; }, u"0"},
        {[](UTF16OutputStream& out) { out << std::int64_t{-42}; }, u"-42"},
        {[](UTF16OutputStream& out) { out << std::uint64_t{10}; }, u"10"},
        {[](UTF16OutputStream& out) { out << std::size_t{1000}; }, u"1000"},
        {[](UTF16OutputStream& out) { out << true << false; }, u"10"},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        // The index names the failing row, as the stored function cannot be printed.
        EXPECT_EQ(Written(cases[index].write), UTF16String(cases[index].expected))
            << "case " << index;
    }
}

TEST(UTF16OutputStreamNumbers, MixesNumbersAndTextInOrder) {
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << "line " << -5L << u": " << 7U << '!'; }),
              UTF16String(u"line -5: 7!"));
}

// Has the signature of a manipulator: the stream calls it when its name is inserted and carries on
// with the stream it returns.
UTF16OutputStream& Bracket(UTF16OutputStream& inStream) {
    return inStream << u"[]";
}

TEST(UTF16OutputStreamManipulators, FlushReachesTheSink) {
    oUTF16StringStream out;
    EXPECT_EQ(out.FlushCount(), 0U);
    out << "a" << vaziduze::flush;
    EXPECT_EQ(out.FlushCount(), 1U);
    // Two more flushes raise the count from 1 to 3, so flushes are counted even with no new text
    // between them.
    out.flush().flush();
    EXPECT_EQ(out.FlushCount(), 3U);
    EXPECT_EQ(out.str(), UTF16String(u"a"));
}

TEST(UTF16OutputStreamManipulators, ManipulatorGetsTheStreamAndTheChainGoesOn) {
    EXPECT_EQ(Written([](UTF16OutputStream& out) { out << 1 << Bracket << 2; }),
              UTF16String(u"1[]2"));
}

TEST(oUTF16StringStream, StrReplacesAndViewShowsTheCollectedText) {
    oUTF16StringStream out;
    out << "old";
    out.str(UTF16String(u"new"));
    // Writing goes on after the replaced text, giving "new1"; starting at the front would give
    // "1ew".
    out << 1;
    EXPECT_EQ(out.view(), UTF16String(u"new1"));
    // str() returns a separate string, so appending to it must not change what the stream holds.
    UTF16String copy = out.str();
    copy += u'x';
    EXPECT_EQ(out.str(), UTF16String(u"new1"));
}

} // namespace

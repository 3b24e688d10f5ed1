// The codec every layer decodes and encodes with: what it finds at the start of a text, and the
// units it writes. Usable at compile time, so allocation-free by construction.

#include <vaziduze/Unicode.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace unicode = vaziduze::unicode;

constexpr unsigned char kOverlong[] = {0xE0, 0x80, 0xAF};
static_assert(unicode::DecodeUTF8(kOverlong, 3).length == 1, "usable at compile time");
constexpr char16_t kPair[] = {0xD83D, 0xDE00};
static_assert(unicode::DecodeUTF16(kPair, 2).character == 0x1F600, "usable at compile time");

TEST(Unicode, DecodesUTF8TakingTheLongestValidBeginningOfAMalformedSequence) {
    const struct {
        std::string bytes;
        char32_t character;
        std::size_t length;
        bool wellFormed;
    } cases[] = {
        {"A", U'A', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"\x80", 0xFFFD, 1, false},             // a continuation byte alone
        {"\xC0\xAF", 0xFFFD, 1, false},         // a lead byte that begins nothing
        {"\xE0\x80\xAF", 0xFFFD, 1, false},     // overlong
        {"\xED\xA0\x80", 0xFFFD, 1, false},     // a surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 1, false}, // beyond U+10FFFF
        {"\xF5\x80", 0xFFFD, 1, false},
        {"\xE2\x82", 0xFFFD, 2, false},      // cut short by the end
        {"\xF0\x9F\x98(", 0xFFFD, 3, false}, // cut short by a byte that starts anew
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.bytes);
        const unicode::Decoded decoded = unicode::DecodeUTF8(
            reinterpret_cast<const unsigned char*>(entry.bytes.data()), entry.bytes.size());
        EXPECT_EQ(decoded.character, entry.character);
        EXPECT_EQ(decoded.length, entry.length);
        EXPECT_EQ(decoded.wellFormed, entry.wellFormed);
    }
}

TEST(Unicode, DecodesUTF16GivingAnUnpairedSurrogateAsItself) {
    const struct {
        std::u16string units;
        char32_t character;
        std::size_t length;
        bool wellFormed;
    } cases[] = {
        {u"A", U'A', 1, true},
        {u"\uFFFF", 0xFFFF, 1, true},
        {u"\U0010FFFF", 0x10FFFF, 2, true},
        {std::u16string{char16_t(0xD800)}, 0xD800, 1, false},
        {std::u16string{char16_t(0xD800), u'x'}, 0xD800, 1, false},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, 0xDC00, 1, false},
    };
    for (const auto& entry : cases) {
        const unicode::Decoded decoded =
            unicode::DecodeUTF16(entry.units.data(), entry.units.size());
        EXPECT_EQ(decoded.character, entry.character);
        EXPECT_EQ(decoded.length, entry.length);
        EXPECT_EQ(decoded.wellFormed, entry.wellFormed);
    }
}

// Every length's first and last character, each written and read back in both forms.
TEST(Unicode, EncodesWhatItDecodes) {
    for (const char32_t character :
         {char32_t(0), char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800),
          char32_t(0xFFFF), char32_t(0x10000), char32_t(0x10FFFF)}) {
        SCOPED_TRACE(static_cast<unsigned long>(character));
        char bytes[unicode::kMaxUTF8Length] = {};
        const std::size_t byteCount = unicode::EncodeUTF8(character, bytes);
        const unicode::Decoded fromBytes =
            unicode::DecodeUTF8(reinterpret_cast<const unsigned char*>(bytes), byteCount);
        EXPECT_EQ(fromBytes.character, character);
        EXPECT_EQ(fromBytes.length, byteCount);
        char16_t units[unicode::kMaxUTF16Length] = {};
        const std::size_t unitCount = unicode::EncodeUTF16(character, units);
        EXPECT_EQ(unitCount, character < 0x10000 ? 1u : 2u);
        EXPECT_EQ(unicode::DecodeUTF16(units, unitCount).character, character);
    }
}

} // namespace

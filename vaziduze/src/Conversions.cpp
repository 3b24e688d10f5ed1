/*
 * Converts text between UTF-8 and UTF-16 and writes integers as decimal UTF-16 text. The
 * conversions walk the input one character at a time with the shared codec and differ in what they
 * do with malformed input: AsciiToUTF16 keeps the stray bytes as units, while the other two put
 * U+FFFD in their place.
 */
#include "vaziduze/Conversions.h"

#include "vaziduze/Unicode.h"

#include <cstring>

namespace vaziduze {
namespace utility {

namespace {

void AppendUTF16(UTF16String& ioText, char32_t inCodePoint) {
    char16_t units[unicode::kMaxUTF16Length];
    // The encoder fills units while the arguments are evaluated, so the buffer is ready when
    // append reads it.
    ioText.append(units, unicode::EncodeUTF16(inCodePoint, units));
}

void AppendUTF8(UTF8String& ioText, char32_t inCodePoint) {
    char bytes[unicode::kMaxUTF8Length];
    ioText.append(bytes, unicode::EncodeUTF8(inCodePoint, bytes));
}

} // namespace

UTF16String AsciiToUTF16(const char* inText) {
    UTF16String result;
    if (inText == nullptr) {
        return result;
    }
    const std::size_t count = std::strlen(inText);
    const auto* bytes = reinterpret_cast<const unsigned char*>(inText);
    // ASCII, by far the most common text, is copied unit for unit without a second pass.
    std::size_t ascii = 0;
    while (ascii < count && bytes[ascii] < 0x80) {
        ++ascii;
    }
    result.resize(ascii);
    for (std::size_t index = 0; index < ascii; ++index) {
        result[index] = bytes[index];
    }
    if (ascii == count) {
        return result;
    }
    // Enough for the whole result, since no UTF-8 sequence gives more units than it has bytes.
    result.reserve(count);
    for (std::size_t index = ascii; index < count;) {
        const unicode::Decoded decoded = unicode::DecodeUTF8(bytes + index, count - index);
        if (!decoded.wellFormed) {
            // Not part of a well-formed sequence: kept as the unit of its value.
            result.push_back(bytes[index]);
            // Advances one byte, not decoded.length, so that no byte is lost: a cut-off E2 82
            // becomes the units 00E2 and 0082.
            ++index;
        } else {
            AppendUTF16(result, decoded.character);
            index += decoded.length;
        }
    }
    return result;
}

UTF16String UTF8to16(const char* inBytes, std::size_t inCount) {
    UTF16String result;
    result.reserve(inCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(inBytes);
    for (std::size_t index = 0; index < inCount;) {
        // A malformed sequence becomes U+FFFD, the decoder's character for it.
        const unicode::Decoded decoded = unicode::DecodeUTF8(bytes + index, inCount - index);
        AppendUTF16(result, decoded.character);
        // Skips the whole malformed beginning, so a cut-off E2 82 gives a single U+FFFD.
        index += decoded.length;
    }
    return result;
}

UTF16String UTF8to16(const UTF8String& inText) {
    return UTF8to16(inText.data(), inText.size());
}

UTF8String UTF16to8(const char16_t* inUnits, std::size_t inCount) {
    UTF8String result;
    // Exact for ASCII only; a unit can take up to three bytes, and the string then grows as
    // needed.
    result.reserve(inCount);
    for (std::size_t index = 0; index < inCount;) {
        const unicode::Decoded decoded = unicode::DecodeUTF16(inUnits + index, inCount - index);
        // The decoder returns an unpaired surrogate as itself, and encoding that would give
        // invalid UTF-8, hence the replacement.
        AppendUTF8(result, decoded.wellFormed ? decoded.character : unicode::kReplacement);
        index += decoded.length;
    }
    return result;
}

UTF8String UTF16to8(const UTF16String& inText) {
    return UTF16to8(inText.data(), inText.size());
}

UTF16String NumberToString(std::int64_t inNumber) {
    // The longest result, the minimum value, takes 19 digits and a sign, so 24 units are enough.
    char16_t digits[24];
    std::size_t position = sizeof(digits) / sizeof(digits[0]);
    // Work on the unsigned magnitude so that the minimum value needs no special case.
    std::uint64_t magnitude = inNumber < 0 ? 0 - static_cast<std::uint64_t>(inNumber)
                                           : static_cast<std::uint64_t>(inNumber);
    // Fills the buffer from its end, lowest digit first: -45 stores '5', '4', then '-', and the
    // text starts at position 21. The loop runs at least once so that 0 gives "0".
    do {
        digits[--position] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (inNumber < 0) {
        digits[--position] = u'-';
    }
    return UTF16String(digits + position, sizeof(digits) / sizeof(digits[0]) - position);
}

} // namespace utility
} // namespace vaziduze

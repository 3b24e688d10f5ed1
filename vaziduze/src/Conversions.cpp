#include "vaziduze/Conversions.h"

#include <cstring>

namespace vaziduze {
namespace utility {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// What a lead byte promises: the length of its sequence, the bits it contributes and the range
// its second byte must lie in (narrower than 0x80..0xBF where that excludes overlong forms,
// surrogates and values above U+10FFFF). A length of zero marks a byte that starts nothing.
struct SequenceShape {
    std::size_t length;
    unsigned char leadMask;
    unsigned char secondLow;
    unsigned char secondHigh;
};

SequenceShape ShapeOf(unsigned char inLead) {
    if (inLead >= 0xC2 && inLead <= 0xDF) {
        return {2, 0x1F, 0x80, 0xBF};
    }
    if (inLead == 0xE0) {
        return {3, 0x0F, 0xA0, 0xBF};
    }
    if (inLead == 0xED) {
        return {3, 0x0F, 0x80, 0x9F};
    }
    if (inLead >= 0xE1 && inLead <= 0xEF) {
        return {3, 0x0F, 0x80, 0xBF};
    }
    if (inLead == 0xF0) {
        return {4, 0x07, 0x90, 0xBF};
    }
    if (inLead >= 0xF1 && inLead <= 0xF3) {
        return {4, 0x07, 0x80, 0xBF};
    }
    if (inLead == 0xF4) {
        return {4, 0x07, 0x80, 0x8F};
    }
    return {0, 0, 0, 0};
}

// Decodes one sequence at inBytes[inIndex]; returns the code point, or U+FFFD for a malformed
// sequence, and advances inIndex past what it consumed. A malformed sequence consumes its
// longest valid beginning (at least one byte), so the byte that broke it starts the next one.
char32_t DecodeOne(const unsigned char* inBytes, std::size_t inCount, std::size_t& inIndex) {
    const unsigned char lead = inBytes[inIndex];
    if (lead < 0x80) {
        ++inIndex;
        return lead;
    }
    const SequenceShape shape = ShapeOf(lead);
    if (shape.length == 0) {
        ++inIndex;
        return kReplacement;
    }
    char32_t codePoint = lead & shape.leadMask;
    std::size_t consumed = 1;
    while (consumed < shape.length && inIndex + consumed < inCount) {
        const unsigned char next = inBytes[inIndex + consumed];
        const unsigned char low = consumed == 1 ? shape.secondLow : 0x80;
        const unsigned char high = consumed == 1 ? shape.secondHigh : 0xBF;
        if (next < low || next > high) {
            break;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++consumed;
    }
    inIndex += consumed;
    return consumed == shape.length ? codePoint : kReplacement;
}

// The length of the well-formed sequence at inBytes[inIndex] (1 to 4) with its code point in
// outCodePoint, or 0 when the bytes there begin no whole well-formed sequence.
std::size_t WellFormedLength(const unsigned char* inBytes, std::size_t inCount, std::size_t inIndex,
                             char32_t& outCodePoint) {
    const unsigned char lead = inBytes[inIndex];
    if (lead < 0x80) {
        outCodePoint = lead;
        return 1;
    }
    const SequenceShape shape = ShapeOf(lead);
    if (shape.length == 0 || inCount - inIndex < shape.length) {
        return 0;
    }
    char32_t codePoint = lead & shape.leadMask;
    for (std::size_t offset = 1; offset < shape.length; ++offset) {
        const unsigned char next = inBytes[inIndex + offset];
        const unsigned char low = offset == 1 ? shape.secondLow : 0x80;
        const unsigned char high = offset == 1 ? shape.secondHigh : 0xBF;
        if (next < low || next > high) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    outCodePoint = codePoint;
    return shape.length;
}

void AppendUTF16(UTF16String& ioText, char32_t inCodePoint) {
    if (inCodePoint < 0x10000) {
        ioText.push_back(static_cast<char16_t>(inCodePoint));
        return;
    }
    const char32_t offset = inCodePoint - 0x10000;
    ioText.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    ioText.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

void AppendUTF8(UTF8String& ioText, char32_t inCodePoint) {
    if (inCodePoint < 0x80) {
        ioText.push_back(static_cast<char>(inCodePoint));
    } else if (inCodePoint < 0x800) {
        ioText.push_back(static_cast<char>(0xC0 | (inCodePoint >> 6)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    } else if (inCodePoint < 0x10000) {
        ioText.push_back(static_cast<char>(0xE0 | (inCodePoint >> 12)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    } else {
        ioText.push_back(static_cast<char>(0xF0 | (inCodePoint >> 18)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 12) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCodePoint & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t inUnit) {
    return inUnit >= 0xD800 && inUnit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t inUnit) {
    return inUnit >= 0xDC00 && inUnit <= 0xDFFF;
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
    result.reserve(count);
    for (std::size_t index = ascii; index < count;) {
        char32_t codePoint = 0;
        const std::size_t length = WellFormedLength(bytes, count, index, codePoint);
        if (length == 0) {
            // Not part of a well-formed sequence: kept as the unit of its value.
            result.push_back(bytes[index]);
            ++index;
        } else {
            AppendUTF16(result, codePoint);
            index += length;
        }
    }
    return result;
}

UTF16String UTF8to16(const char* inBytes, std::size_t inCount) {
    UTF16String result;
    result.reserve(inCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(inBytes);
    std::size_t index = 0;
    while (index < inCount) {
        AppendUTF16(result, DecodeOne(bytes, inCount, index));
    }
    return result;
}

UTF16String UTF8to16(const UTF8String& inText) {
    return UTF8to16(inText.data(), inText.size());
}

UTF8String UTF16to8(const char16_t* inUnits, std::size_t inCount) {
    UTF8String result;
    result.reserve(inCount);
    for (std::size_t index = 0; index < inCount; ++index) {
        const char16_t unit = inUnits[index];
        if (IsHighSurrogate(unit) && index + 1 < inCount && IsLowSurrogate(inUnits[index + 1])) {
            const char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                       (char32_t(inUnits[index + 1]) - 0xDC00);
            AppendUTF8(result, codePoint);
            ++index;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUTF8(result, kReplacement);
        } else {
            AppendUTF8(result, unit);
        }
    }
    return result;
}

UTF8String UTF16to8(const UTF16String& inText) {
    return UTF16to8(inText.data(), inText.size());
}

UTF16String NumberToString(std::int64_t inNumber) {
    char16_t digits[24];
    std::size_t position = sizeof(digits) / sizeof(digits[0]);
    // Work on the unsigned magnitude so that the minimum value needs no special case.
    std::uint64_t magnitude = inNumber < 0 ? 0 - static_cast<std::uint64_t>(inNumber)
                                           : static_cast<std::uint64_t>(inNumber);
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

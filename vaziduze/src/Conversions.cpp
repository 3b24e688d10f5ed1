#include "vaziduze/Conversions.h"

#include <cstring>

namespace vaziduze {
namespace utility {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char inByte) {
    return (inByte & 0xC0) == 0x80;
}

// Decodes one sequence at inBytes[inIndex]; returns the code point (or U+FFFD) and advances
// inIndex past what it consumed (one byte for any malformed sequence).
char32_t DecodeOne(const unsigned char* inBytes, std::size_t inCount, std::size_t& inIndex) {
    const unsigned char lead = inBytes[inIndex];
    if (lead < 0x80) {
        ++inIndex;
        return lead;
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++inIndex;
        return kReplacement;
    }
    if (inCount - inIndex < length) {
        ++inIndex;
        return kReplacement;
    }
    for (std::size_t offset = 1; offset < length; ++offset) {
        const unsigned char next = inBytes[inIndex + offset];
        if (!IsContinuation(next)) {
            ++inIndex;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++inIndex;
        return kReplacement;
    }
    inIndex += length;
    return codePoint;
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
    result.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        result[index] = static_cast<unsigned char>(inText[index]);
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

#include "ValueText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quorunittesting {
namespace detail {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t inCode) {
    return inCode >= 0xD800 && inCode <= 0xDFFF;
}

// A backslash, inLetter and the number in inDigits hexadecimal digits.
void AppendHexEscape(std::string& ioText, char inLetter, char32_t inNumber, int inDigits) {
    ioText.push_back('\\');
    ioText.push_back(inLetter);
    for (int shift = 4 * (inDigits - 1); shift >= 0; shift -= 4) {
        ioText.push_back(kHexDigits[(inNumber >> shift) & 0xF]);
    }
}

// The character as UTF-8; inCode is a character (no surrogate, at most U+10FFFF).
void AppendUTF8(std::string& ioText, char32_t inCode) {
    if (inCode < 0x80) {
        ioText.push_back(static_cast<char>(inCode));
    } else if (inCode < 0x800) {
        ioText.push_back(static_cast<char>(0xC0 | (inCode >> 6)));
        ioText.push_back(static_cast<char>(0x80 | (inCode & 0x3F)));
    } else if (inCode < 0x10000) {
        ioText.push_back(static_cast<char>(0xE0 | (inCode >> 12)));
        ioText.push_back(static_cast<char>(0x80 | ((inCode >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCode & 0x3F)));
    } else {
        ioText.push_back(static_cast<char>(0xF0 | (inCode >> 18)));
        ioText.push_back(static_cast<char>(0x80 | ((inCode >> 12) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | ((inCode >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (inCode & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence of more than one byte at inText, or 0 when none
// begins there (a stray continuation byte, a cut-off, overlong or surrogate form, a value
// beyond U+10FFFF, a byte that is never UTF-8).
std::size_t SequenceLength(const unsigned char* inText, std::size_t inCount) {
    const unsigned char lead = inText[0];
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (inCount < length || inText[1] < low || inText[1] > high) {
        return 0;
    }
    for (std::size_t index = 2; index < length; ++index) {
        if (inText[index] < 0x80 || inText[index] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The code of the UTF-16 unit or pair at inUnits[ioIndex], moving past it; a lone surrogate
// stands for itself.
char32_t NextCode(const char16_t* inUnits, std::size_t inCount, std::size_t& ioIndex) {
    const char32_t unit = inUnits[ioIndex++];
    if (unit >= 0xD800 && unit <= 0xDBFF && ioIndex < inCount && inUnits[ioIndex] >= 0xDC00 &&
        inUnits[ioIndex] <= 0xDFFF) {
        const char32_t low = inUnits[ioIndex++];
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

template <typename F> F ReadBack(const char* inDigits);
template <> float ReadBack<float>(const char* inDigits) {
    return std::strtof(inDigits, nullptr);
}
template <> double ReadBack<double>(const char* inDigits) {
    return std::strtod(inDigits, nullptr);
}
template <> long double ReadBack<long double>(const char* inDigits) {
    return std::strtold(inDigits, nullptr);
}

void Format(char (&outDigits)[64], int inPrecision, double inNumber) {
    std::snprintf(outDigits, sizeof outDigits, "%.*g", inPrecision, inNumber);
}
void Format(char (&outDigits)[64], int inPrecision, long double inNumber) {
    std::snprintf(outDigits, sizeof outDigits, "%.*Lg", inPrecision, inNumber);
}

// The shortest of 6 to max_digits10 significant digits (enough for every number of the type)
// that reads back as the same number of type F.
template <typename F, typename Printed> std::string ShortestText(F inNumber) {
    if (std::isnan(inNumber)) {
        return "nan";
    }
    if (std::isinf(inNumber)) {
        return inNumber < 0 ? "-inf" : "inf";
    }
    char digits[64];
    for (int precision = 6; precision <= std::numeric_limits<F>::max_digits10; ++precision) {
        Format(digits, precision, static_cast<Printed>(inNumber));
        if (ReadBack<F>(digits) == inNumber) {
            break;
        }
    }
    return digits;
}

} // namespace

void AppendEscapedCharacter(std::string& ioText, char32_t inCode, char inQuote) {
    switch (inCode) {
    case '\n':
        ioText += "\\n";
        return;
    case '\r':
        ioText += "\\r";
        return;
    case '\t':
        ioText += "\\t";
        return;
    case '\0':
        ioText += "\\0";
        return;
    case '\\':
        ioText += "\\\\";
        return;
    default:
        break;
    }
    if (inQuote != '\0' && inCode == static_cast<char32_t>(inQuote)) {
        ioText.push_back('\\');
        ioText.push_back(inQuote);
    } else if (inCode < 0x20 || inCode == 0x7F) {
        AppendHexEscape(ioText, 'x', inCode, 2);
    } else if (IsSurrogate(inCode)) {
        AppendHexEscape(ioText, 'u', inCode, 4);
    } else if (inCode > 0x10FFFF) {
        AppendHexEscape(ioText, 'U', inCode, 8);
    } else {
        AppendUTF8(ioText, inCode);
    }
}

void AppendEscapedByte(std::string& ioText, unsigned char inByte) {
    AppendHexEscape(ioText, 'x', inByte, 2);
}

void AppendQuotedBytes(std::string& ioText, const char* inText, std::size_t inCount) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(inText);
    ioText.push_back('"');
    for (std::size_t index = 0; index < inCount;) {
        if (bytes[index] < 0x80) {
            AppendEscapedCharacter(ioText, bytes[index], '"');
            ++index;
        } else if (const std::size_t length = SequenceLength(bytes + index, inCount - index)) {
            ioText.append(inText + index, length);
            index += length;
        } else {
            AppendEscapedByte(ioText, bytes[index]);
            ++index;
        }
    }
    ioText.push_back('"');
}

void AppendQuotedUnits(std::string& ioText, const char16_t* inUnits, std::size_t inCount) {
    ioText.push_back('"');
    for (std::size_t index = 0; index < inCount;) {
        AppendEscapedCharacter(ioText, NextCode(inUnits, inCount, index), '"');
    }
    ioText.push_back('"');
}

void AppendQuotedUnits(std::string& ioText, const char32_t* inUnits, std::size_t inCount) {
    ioText.push_back('"');
    for (std::size_t index = 0; index < inCount; ++index) {
        AppendEscapedCharacter(ioText, inUnits[index], '"');
    }
    ioText.push_back('"');
}

void AppendUnits(std::string& ioText, const char16_t* inUnits, std::size_t inCount) {
    for (std::size_t index = 0; index < inCount;) {
        const char32_t code = NextCode(inUnits, inCount, index);
        AppendUTF8(ioText, IsSurrogate(code) ? kReplacement : code);
    }
}

void AppendUnits(std::string& ioText, const char32_t* inUnits, std::size_t inCount) {
    for (std::size_t index = 0; index < inCount; ++index) {
        const char32_t code = inUnits[index];
        AppendUTF8(ioText, IsSurrogate(code) || code > 0x10FFFF ? kReplacement : code);
    }
}

std::string FloatingText(float inNumber) {
    return ShortestText<float, double>(inNumber);
}

std::string FloatingText(double inNumber) {
    return ShortestText<double, double>(inNumber);
}

std::string FloatingText(long double inNumber) {
    return ShortestText<long double, long double>(inNumber);
}

} // namespace detail
} // namespace quorunittesting

/*
 * Turns characters, quoted texts and floating-point numbers into UTF-8 text for a std::string. The
 * quoting functions walk their input, take one byte, sequence or code at a time, and pass decoded
 * characters to AppendEscapedCharacter, which chooses between an escape and the character itself.
 * AppendUnits shares the UTF-16 decoding but puts a replacement character where quoting would
 * escape. The FloatingText overloads all lead to one template that prints with growing precision
 * until the text reads back as the number.
 */
#include "ValueText.h"

#include <vaziduze/Unicode.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quorunittesting {
namespace detail {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
using vaziduze::unicode::IsSurrogate;
using vaziduze::unicode::kReplacement;

// A backslash, inLetter and the number in inDigits hexadecimal digits.
void AppendHexEscape(std::string& ioText, char inLetter, char32_t inNumber, int inDigits) {
    ioText.push_back('\\');
    ioText.push_back(inLetter);
    // Works from the highest digit down: with two digits the shift is 4, then 0, so 0x1F gives "1"
    // and "F". Higher digits would be dropped silently, so each caller picks a width that holds
    // its number.
    for (int shift = 4 * (inDigits - 1); shift >= 0; shift -= 4) {
        ioText.push_back(kHexDigits[(inNumber >> shift) & 0xF]);
    }
}

// The character as UTF-8; inCode is a character (no surrogate, at most U+10FFFF).
void AppendUTF8(std::string& ioText, char32_t inCode) {
    char bytes[vaziduze::unicode::kMaxUTF8Length];
    ioText.append(bytes, vaziduze::unicode::EncodeUTF8(inCode, bytes));
}

// The length of the well-formed UTF-8 sequence of more than one byte at inText, or 0 when none
// begins there (a stray continuation byte, a cut-off, overlong or surrogate form, a value
// beyond U+10FFFF, a byte that is never UTF-8).
std::size_t SequenceLength(const unsigned char* inText, std::size_t inCount) {
    const vaziduze::unicode::Decoded decoded = vaziduze::unicode::DecodeUTF8(inText, inCount);
    // Zero sends AppendQuotedBytes to its branch for a single escaped byte.
    return decoded.wellFormed && decoded.length > 1 ? decoded.length : 0;
}

// The code of the UTF-16 unit or pair at inUnits[ioIndex], moving past it; a lone surrogate
// stands for itself.
char32_t NextCode(const char16_t* inUnits, std::size_t inCount, std::size_t& ioIndex) {
    const vaziduze::unicode::Decoded decoded =
        vaziduze::unicode::DecodeUTF16(inUnits + ioIndex, inCount - ioIndex);
    // The UTF-16 loops advance only through this step, so a length of zero would keep them on the
    // same unit forever.
    ioIndex += decoded.length;
    return decoded.character;
}

// Each type is parsed by its own function, because a float read through double would be rounded
// twice.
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

// 64 characters hold the sign, point, exponent and max_digits10 digits. "%g" drops trailing zeros,
// so 0.5 at precision 6 is "0.5".
void Format(char (&outDigits)[64], int inPrecision, double inNumber) {
    std::snprintf(outDigits, sizeof outDigits, "%.*g", inPrecision, inNumber);
}
void Format(char (&outDigits)[64], int inPrecision, long double inNumber) {
    std::snprintf(outDigits, sizeof outDigits, "%.*Lg", inPrecision, inNumber);
}

// The shortest of 6 to max_digits10 significant digits (enough for every number of the type)
// that reads back as the same number of type F.
template <typename F, typename Printed> std::string ShortestText(F inNumber) {
    // Not a number equals nothing, itself included, so the comparison in the loop below could
    // never succeed for it.
    if (std::isnan(inNumber)) {
        return "nan";
    }
    if (std::isinf(inNumber)) {
        return inNumber < 0 ? "-inf" : "inf";
    }
    char digits[64];
    // For 0.1 + 0.2 the precisions up to 16 print 0.3, which reads back as another double; 17
    // gives 0.30000000000000004.
    for (int precision = 6; precision <= std::numeric_limits<F>::max_digits10; ++precision) {
        Format(digits, precision, static_cast<Printed>(inNumber));
        if (ReadBack<F>(digits) == inNumber) {
            break;
        }
    }
    return digits;
}

} // namespace

// The switch must come before the range tests: a newline is also below 0x20 and would otherwise
// become "\x0A". Surrogates and too large numbers are taken out before AppendUTF8, which accepts
// neither.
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
            // Copied unchanged, since a character above ASCII that is well formed needs no escape.
            ioText.append(inText + index, length);
            index += length;
        } else {
            // Only one byte is passed over, so decoding resumes at the very next one: E2 82
            // followed by "|" gives "\xE2\x82|".
            AppendEscapedByte(ioText, bytes[index]);
            ++index;
        }
    }
    ioText.push_back('"');
}

void AppendQuotedUnits(std::string& ioText, const char16_t* inUnits, std::size_t inCount) {
    ioText.push_back('"');
    for (std::size_t index = 0; index < inCount;) {
        // NextCode moves the index by one unit or by a whole pair, which is why the loop has no
        // step of its own.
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
    // Printed as a double but read back as a float, so one third stops at 0.33333334.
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

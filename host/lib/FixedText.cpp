/*
 * Builds text in a fixed buffer: the other methods all end in the sized Append, the one place that
 * writes bytes and checks the capacity. No terminating zero is added.
 */
#include "FixedText.h"

namespace quorunittesting {
namespace host {

FixedText& FixedText::Append(const char* inText, std::size_t inSize) noexcept {
    for (std::size_t index = 0; index < inSize && size < capacity; ++index) {
        buffer[size++] = inText[index];
    }
    return *this;
}

FixedText& FixedText::Append(const char* inText) noexcept {
    std::size_t length = 0;
    while (inText[length] != '\0') {
        ++length;
    }
    return Append(inText, length);
}

FixedText& FixedText::AppendNumber(std::uint64_t inNumber) noexcept {
    // Twenty digits hold the largest 64-bit value, 18446744073709551615.
    char digits[20];
    std::size_t count = 0;
    // Digits come out lowest first, 407 as 7, 0, 4, so the second loop appends them backwards;
    // testing after the step gives "0" for zero.
    do {
        digits[count++] = static_cast<char>('0' + inNumber % 10);
        inNumber /= 10;
    } while (inNumber != 0);
    while (count > 0) {
        Append(&digits[--count], 1);
    }
    return *this;
}

FixedText& FixedText::AppendSeconds(std::uint64_t inMicroseconds, int inDecimals) noexcept {
    AppendNumber(inMicroseconds / 1000000);
    Append(".", 1);
    std::uint64_t fraction = inMicroseconds % 1000000;
    // The remainder stays below 1000000, so ten times it yields one digit and leading zeros
    // survive: 45000 gives 0, then 4.
    for (int digit = 0; digit < inDecimals; ++digit) {
        fraction *= 10;
        const char unit = static_cast<char>('0' + fraction / 1000000);
        fraction %= 1000000;
        Append(&unit, 1);
    }
    return *this;
}

FixedText& FixedText::AppendEscaped(const char* inText) noexcept {
    for (const char* at = inText; *at != '\0'; ++at) {
        switch (*at) {
        case '&':
            Append("&amp;");
            break;
        case '<':
            Append("&lt;");
            break;
        case '>':
            Append("&gt;");
            break;
        case '"':
            Append("&quot;");
            break;
        case '\'':
            Append("&apos;");
            break;
        case '\t':
            Append("&#9;");
            break;
        case '\n':
            Append("&#10;");
            break;
        case '\r':
            Append("&#13;");
            break;
        default:
            // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for
            // control bytes without the cast.
            if (static_cast<unsigned char>(*at) < 0x20) {
                Append("\xEF\xBF\xBD");
            } else {
                Append(at, 1);
            }
        }
    }
    return *this;
}

} // namespace host
} // namespace quorunittesting

#pragma once

#include <cstddef>
#include <string>

namespace quorunittesting {
namespace detail {

// The texts of values in a failed check's description, UTF-8. Two different values never give
// the same text: what cannot be shown as itself is escaped in the style of the case paths.

// Appends one character, escaped: "\n", "\r", "\t", "\0", "\\", inQuote as "\" and the quote, other
// control characters as "\xHH", a surrogate (which stands for no character on its own) as
// "\uHHHH", a number beyond U+10FFFF as "\UHHHHHHHH"; every other character as itself. A quote
// of '\0' escapes no quote.
void AppendEscapedCharacter(std::string& ioText, char32_t inCode, char inQuote);

// Appends a byte as "\xHH".
void AppendEscapedByte(std::string& ioText, unsigned char inByte);

// Appends a narrow text in double quotes, escaped as above; every byte that is not part of a
// well-formed UTF-8 sequence is shown as "\xHH", so "\xFF" and a real U+00FF differ.
void AppendQuotedBytes(std::string& ioText, const char* inText, std::size_t inCount);

// Appends a UTF-16 text in double quotes, escaped as above; a lone surrogate is "\uHHHH".
void AppendQuotedUnits(std::string& ioText, const char16_t* inUnits, std::size_t inCount);

// Appends a UTF-32 text in double quotes, escaped as above.
void AppendQuotedUnits(std::string& ioText, const char32_t* inUnits, std::size_t inCount);

// Appends a UTF-16 or UTF-32 text as UTF-8, unquoted and unescaped (a note): a lone surrogate
// or a number beyond U+10FFFF becomes U+FFFD.
void AppendUnits(std::string& ioText, const char16_t* inUnits, std::size_t inCount);
void AppendUnits(std::string& ioText, const char32_t* inUnits, std::size_t inCount);

// The fewest significant digits that read back as the same number of that type ("0.1",
// "0.30000000000000004"); "nan", "inf" and "-inf" for the special values.
std::string FloatingText(float inNumber);
std::string FloatingText(double inNumber);
std::string FloatingText(long double inNumber);

} // namespace detail
} // namespace quorunittesting

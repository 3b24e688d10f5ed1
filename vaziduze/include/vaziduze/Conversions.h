#pragma once

#include "vaziduze/Export.h"
#include "vaziduze/Strings.h"

#include <cstddef>
#include <cstdint>

namespace vaziduze {
namespace utility {

// The NUL-terminated narrow text as UTF-16 (null gives empty), losing no byte: every well-formed
// UTF-8 sequence becomes its character, and every other byte (one that begins no whole
// well-formed sequence: a stray continuation byte, a cut-off, overlong or surrogate-range form, a
// value above U+10FFFF, a byte that is never UTF-8) becomes the unit of its value. ASCII text
// therefore passes unit for unit, and so does Latin-1 text that is not accidentally UTF-8.
VAZIDUZE_API UTF16String AsciiToUTF16(const char* inText);

// Decodes UTF-8. Every malformed sequence (bad lead or continuation byte, overlong form,
// surrogate code point, value above U+10FFFF, truncated tail) becomes U+FFFD: one for the
// longest beginning of a valid sequence, or for a single byte that begins none, and decoding goes
// on with the byte after it, so nothing that follows is lost.
VAZIDUZE_API UTF16String UTF8to16(const UTF8String& inText);
VAZIDUZE_API UTF16String UTF8to16(const char* inBytes, std::size_t inCount);

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
VAZIDUZE_API UTF8String UTF16to8(const UTF16String& inText);
VAZIDUZE_API UTF8String UTF16to8(const char16_t* inUnits, std::size_t inCount);

// Decimal digits of the number, with a leading '-' when negative.
VAZIDUZE_API UTF16String NumberToString(std::int64_t inNumber);

} // namespace utility
} // namespace vaziduze

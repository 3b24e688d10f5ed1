#pragma once

#include "vaziduze/Export.h"
#include "vaziduze/Strings.h"

#include <cstddef>
#include <cstdint>

namespace vaziduze {
namespace utility {

// One unit per byte of the NUL-terminated text: byte value b becomes unit b (null gives empty).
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

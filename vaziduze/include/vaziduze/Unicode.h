#pragma once

#include <cstddef>

// The one UTF-8 and UTF-16 codec of the project: each function decodes or encodes one character
// and says what it found, so that every caller keeps its own policy for what is malformed (a
// replacement character, the bytes kept as units, a reference). Header only, constexpr and
// noexcept: no allocation, no library call, so that a signal handler may use it.
namespace vaziduze {
namespace unicode {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLargest = 0x10FFFF;
// The most units one character takes.
constexpr std::size_t kMaxUTF8Length = 4;
constexpr std::size_t kMaxUTF16Length = 2;

constexpr bool IsHighSurrogate(char32_t inUnit) noexcept {
    return inUnit >= 0xD800 && inUnit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t inUnit) noexcept {
    return inUnit >= 0xDC00 && inUnit <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t inUnit) noexcept {
    return inUnit >= 0xD800 && inUnit <= 0xDFFF;
}

// The character of a surrogate pair.
constexpr char32_t CombineSurrogates(char32_t inHigh, char32_t inLow) noexcept {
    return 0x10000 + ((inHigh - 0xD800) << 10) + (inLow - 0xDC00);
}

// One character found at the start of some text.
struct Decoded {
    char32_t character; // the character; kReplacement when not well-formed (UTF-8), the unit
                        // itself for an unpaired surrogate (UTF-16)
    std::size_t length; // the units it takes, at least one
    bool wellFormed;
};

// The number of bytes of the UTF-8 sequence that inLead begins (1 to 4), or 0 when no
// well-formed sequence begins with it (a continuation byte, C0, C1, F5 to FF).
constexpr std::size_t UTF8SequenceLength(unsigned char inLead) noexcept {
    return inLead < 0x80   ? 1
           : inLead < 0xC2 ? 0
           : inLead < 0xE0 ? 2
           : inLead < 0xF0 ? 3
           : inLead < 0xF5 ? 4
                           : 0;
}

constexpr bool IsUTF8Continuation(unsigned char inByte) noexcept {
    return (inByte & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence at inBytes[0] (inCount >= 1 bytes there). A malformed sequence
// (a byte that begins none, a bad continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short by the end) takes its longest valid beginning, at least one
// byte, so that the byte that broke it starts the next one.
constexpr Decoded DecodeUTF8(const unsigned char* inBytes, std::size_t inCount) noexcept {
    const unsigned char lead = inBytes[0];
    const std::size_t length = UTF8SequenceLength(lead);
    if (length == 1) {
        return {lead, 1, true};
    }
    if (length == 0) {
        return {kReplacement, 1, false};
    }
    // The second byte's range excludes the overlong forms, the surrogates and what lies beyond
    // U+10FFFF; every later byte is any continuation byte.
    const unsigned char secondLow = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char secondHigh = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    char32_t character = lead & (0x7F >> length);
    std::size_t taken = 1;
    while (taken < length && taken < inCount) {
        const unsigned char next = inBytes[taken];
        const unsigned char low = taken == 1 ? secondLow : 0x80;
        const unsigned char high = taken == 1 ? secondHigh : 0xBF;
        if (next < low || next > high) {
            break;
        }
        character = (character << 6) | (next & 0x3F);
        ++taken;
    }
    if (taken < length) {
        return {kReplacement, taken, false};
    }
    return {character, length, true};
}

// Writes inCharacter (at most U+10FFFF) as UTF-8 into outBytes (room for kMaxUTF8Length);
// returns the number of bytes. A surrogate is written as the three bytes of its value.
constexpr std::size_t EncodeUTF8(char32_t inCharacter, char* outBytes) noexcept {
    if (inCharacter < 0x80) {
        outBytes[0] = static_cast<char>(inCharacter);
        return 1;
    }
    if (inCharacter < 0x800) {
        outBytes[0] = static_cast<char>(0xC0 | (inCharacter >> 6));
        outBytes[1] = static_cast<char>(0x80 | (inCharacter & 0x3F));
        return 2;
    }
    if (inCharacter < 0x10000) {
        outBytes[0] = static_cast<char>(0xE0 | (inCharacter >> 12));
        outBytes[1] = static_cast<char>(0x80 | ((inCharacter >> 6) & 0x3F));
        outBytes[2] = static_cast<char>(0x80 | (inCharacter & 0x3F));
        return 3;
    }
    outBytes[0] = static_cast<char>(0xF0 | (inCharacter >> 18));
    outBytes[1] = static_cast<char>(0x80 | ((inCharacter >> 12) & 0x3F));
    outBytes[2] = static_cast<char>(0x80 | ((inCharacter >> 6) & 0x3F));
    outBytes[3] = static_cast<char>(0x80 | (inCharacter & 0x3F));
    return 4;
}

// Decodes the character at inUnits[0] (inCount >= 1 units there): a surrogate pair, or one unit.
// An unpaired surrogate is not well-formed and is given as itself.
constexpr Decoded DecodeUTF16(const char16_t* inUnits, std::size_t inCount) noexcept {
    const char32_t unit = inUnits[0];
    if (!IsSurrogate(unit)) {
        return {unit, 1, true};
    }
    if (IsHighSurrogate(unit) && inCount > 1 && IsLowSurrogate(inUnits[1])) {
        return {CombineSurrogates(unit, inUnits[1]), 2, true};
    }
    return {unit, 1, false};
}

// Writes inCharacter (at most U+10FFFF) as UTF-16 into outUnits (room for kMaxUTF16Length);
// returns the number of units.
constexpr std::size_t EncodeUTF16(char32_t inCharacter, char16_t* outUnits) noexcept {
    if (inCharacter < 0x10000) {
        outUnits[0] = static_cast<char16_t>(inCharacter);
        return 1;
    }
    outUnits[0] = static_cast<char16_t>(0xD800 + ((inCharacter - 0x10000) >> 10));
    outUnits[1] = static_cast<char16_t>(0xDC00 + ((inCharacter - 0x10000) & 0x3FF));
    return 2;
}

} // namespace unicode
} // namespace vaziduze

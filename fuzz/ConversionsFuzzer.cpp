// The core library's conversions on arbitrary input. The bytes are read as UTF-8 and, paired,
// as UTF-16 units. UTF8to16 must agree with a decoder written here (one U+FFFD for the
// longest well-formed beginning of a broken sequence, or for a byte that begins none); its output
// never holds a lone surrogate; valid UTF-8 survives UTF8to16 and UTF16to8 unchanged; UTF16to8 of
// any units is valid UTF-8 and decodes back to the units with every lone surrogate replaced by
// U+FFFD. AsciiToUTF16 must agree with a model built on that decoder (well-formed sequences
// decoded, every other byte kept as its own unit); NumberToString is checked on the way.

#include <vaziduze/Conversions.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace vaziduze;

void Expect(bool inCondition, const char* inWhat) {
    if (!inCondition) {
        std::fprintf(stderr, "conversion check failed: %s\n", inWhat);
        std::abort();
    }
}

// The longest beginning of a well-formed UTF-8 sequence at inBytes, found arithmetically: a
// lead byte 110xxxxx, 1110xxxx or 11110xxx promises 2, 3 or 4 bytes; a beginning of m of them
// (continuations 10xxxxxx) fixes the high bits of the code point, so it stands for an interval
// of values, and it is well-formed when that interval meets the values the length may encode
// (U+0080..U+07FF, U+0800..U+FFFF without the surrogates, U+10000..U+10FFFF). Returns its
// length (0 when not even the lead byte qualifies); outComplete tells a whole sequence, and
// outCodePoint is then its value.
std::size_t LongestWellFormed(const unsigned char* inBytes, std::size_t inCount, bool& outComplete,
                              char32_t& outCodePoint) {
    const unsigned lead = inBytes[0];
    outComplete = false;
    if (lead < 0x80) {
        outComplete = true;
        outCodePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    if ((lead >> 5) == 0x6) {
        length = 2;
    } else if ((lead >> 4) == 0xE) {
        length = 3;
    } else if ((lead >> 3) == 0x1E) {
        length = 4;
    } else {
        return 0;
    }
    const auto meetsValidValues = [&](char32_t inLow, char32_t inHigh) {
        const auto meets = [&](char32_t inFirst, char32_t inLast) {
            return inLow <= inLast && inHigh >= inFirst;
        };
        switch (length) {
        case 2:
            return meets(0x80, 0x7FF);
        case 3:
            return meets(0x800, 0xD7FF) || meets(0xE000, 0xFFFF);
        default:
            return meets(0x10000, 0x10FFFF);
        }
    };
    char32_t value = lead & (0x7F >> length);
    std::size_t good = 0;
    for (std::size_t taken = 1; taken <= length && taken <= inCount; ++taken) {
        if (taken > 1) {
            if ((inBytes[taken - 1] & 0xC0) != 0x80) {
                break;
            }
            value = (value << 6) | (inBytes[taken - 1] & 0x3F);
        }
        const unsigned freeBits = 6 * static_cast<unsigned>(length - taken);
        const char32_t low = value << freeBits;
        const char32_t high = low | ((char32_t{1} << freeBits) - 1);
        if (!meetsValidValues(low, high)) {
            break;
        }
        good = taken;
    }
    outComplete = good == length;
    outCodePoint = value;
    return good;
}

void AppendUnits(std::u16string& ioText, char32_t inCodePoint) {
    if (inCodePoint < 0x10000) {
        ioText.push_back(static_cast<char16_t>(inCodePoint));
    } else {
        ioText.push_back(static_cast<char16_t>(0xD7C0 + (inCodePoint >> 10)));
        ioText.push_back(static_cast<char16_t>(0xDC00 | (inCodePoint & 0x3FF)));
    }
}

// The model decoder: a whole sequence gives its code point; otherwise one U+FFFD stands for the
// longest well-formed beginning, or for one byte when there is none. outValid tells whether the
// whole input was well-formed.
std::u16string ModelUTF8to16(const unsigned char* inBytes, std::size_t inCount, bool& outValid) {
    std::u16string units;
    outValid = true;
    for (std::size_t index = 0; index < inCount;) {
        bool complete = false;
        char32_t codePoint = 0;
        const std::size_t length =
            LongestWellFormed(inBytes + index, inCount - index, complete, codePoint);
        if (complete) {
            AppendUnits(units, codePoint);
        } else {
            units.push_back(0xFFFD);
            outValid = false;
        }
        index += length == 0 ? 1 : length;
    }
    return units;
}

bool IsHigh(char16_t inUnit) {
    return inUnit >= 0xD800 && inUnit <= 0xDBFF;
}
bool IsLow(char16_t inUnit) {
    return inUnit >= 0xDC00 && inUnit <= 0xDFFF;
}

// The units with every lone surrogate replaced by U+FFFD.
std::u16string WithoutLoneSurrogates(const std::u16string& inUnits) {
    std::u16string result;
    for (std::size_t index = 0; index < inUnits.size(); ++index) {
        const char16_t unit = inUnits[index];
        if (IsHigh(unit) && index + 1 < inUnits.size() && IsLow(inUnits[index + 1])) {
            result.push_back(unit);
            result.push_back(inUnits[++index]);
        } else if (IsHigh(unit) || IsLow(unit)) {
            result.push_back(0xFFFD);
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

bool IsValidUTF8(const UTF8String& inText) {
    bool valid = false;
    ModelUTF8to16(reinterpret_cast<const unsigned char*>(inText.data()), inText.size(), valid);
    return valid;
}

std::u16string Std(const UTF16String& inText) {
    return std::u16string(inText.data(), inText.size());
}

// The model of AsciiToUTF16: where the bytes at a position begin a well-formed sequence (the
// model decoder accepts the slice whole), its character; else that byte as the unit of its value.
// Well-formed sequences are prefix-free, so the shortest accepted slice is the sequence.
std::u16string ModelLenient(const std::uint8_t* inBytes, std::size_t inCount) {
    std::u16string units;
    for (std::size_t index = 0; index < inCount;) {
        std::size_t length = 0;
        std::u16string decoded;
        for (std::size_t candidate = 1; candidate <= 4 && index + candidate <= inCount;
             ++candidate) {
            bool valid = false;
            decoded = ModelUTF8to16(inBytes + index, candidate, valid);
            if (valid) {
                length = candidate;
                break;
            }
        }
        if (length == 0) {
            units.push_back(inBytes[index]);
            ++index;
        } else {
            units += decoded;
            index += length;
        }
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    const char* bytes = reinterpret_cast<const char*>(inData);

    // Bytes as UTF-8.
    bool valid = false;
    const std::u16string model = ModelUTF8to16(inData, inSize, valid);
    const UTF16String decoded = utility::UTF8to16(bytes, inSize);
    Expect(Std(decoded) == model, "UTF8to16 agrees with the model decoder");
    Expect(WithoutLoneSurrogates(model) == model, "no lone surrogate in UTF8to16's output");
    const UTF8String encoded = utility::UTF16to8(decoded);
    Expect(IsValidUTF8(encoded), "UTF16to8 of decoded text is valid UTF-8");
    if (valid) {
        Expect(encoded.size() == inSize && std::memcmp(encoded.data(), bytes, inSize) == 0,
               "valid UTF-8 survives the round trip");
    }
    // The NUL-terminated string form decodes like the counted one.
    const std::string terminated(bytes, strnlen(bytes, inSize));
    Expect(utility::UTF8to16(UTF8String(terminated.c_str())) ==
               utility::UTF8to16(terminated.data(), terminated.size()),
           "UTF8to16 of a UTF8String");

    // Bytes paired as UTF-16 units.
    std::u16string units(inSize / 2, u'\0');
    if (!units.empty()) {
        std::memcpy(&units[0], inData, units.size() * 2);
    }
    const UTF8String narrow = utility::UTF16to8(units.data(), units.size());
    Expect(IsValidUTF8(narrow), "UTF16to8 writes valid UTF-8");
    Expect(Std(utility::UTF8to16(narrow)) == WithoutLoneSurrogates(units),
           "UTF-16 survives the round trip but for lone surrogates");

    // Up to the first NUL: well-formed UTF-8 decoded, every other byte kept as its own unit.
    const UTF16String lenient = utility::AsciiToUTF16(terminated.c_str());
    Expect(Std(lenient) == ModelLenient(reinterpret_cast<const std::uint8_t*>(terminated.data()),
                                        terminated.size()),
           "AsciiToUTF16 agrees with the model");
    Expect(lenient.size() <= terminated.size(), "AsciiToUTF16 makes no more units than bytes");
    bool terminatedValid = false;
    ModelUTF8to16(reinterpret_cast<const std::uint8_t*>(terminated.data()), terminated.size(),
                  terminatedValid);
    if (terminatedValid) {
        Expect(lenient == utility::UTF8to16(terminated.data(), terminated.size()),
               "AsciiToUTF16 of valid UTF-8 decodes it");
    }

    // Decimal digits of a number made from the first eight bytes.
    if (inSize >= 8) {
        std::int64_t number = 0;
        std::memcpy(&number, inData, sizeof(number));
        const std::string digits = std::to_string(number);
        Expect(Std(utility::NumberToString(number)) == std::u16string(digits.begin(), digits.end()),
               "NumberToString");
    }
    return 0;
}

/*
 * Turns text, single characters, flags and numbers into UTF-16 units and passes them to the
 * virtual WriteUnits, so a derived stream supplies just the destination. UTF-16 text goes through
 * write, single units through put, narrow text through WriteNarrow and integers through
 * WriteDecimal. No text is kept here between calls; buffering, locking and the pairing of
 * surrogates are left to the derived class. Inserters return the stream so that calls can be
 * chained.
 */
#include "vaziduze/Streams.h"

#include <cstring>

namespace vaziduze {

UTF16OutputStream::~UTF16OutputStream() = default;

// An empty text stops here, so a null pointer with a count of 0 never reaches WriteUnits.
UTF16OutputStream& UTF16OutputStream::write(const char16_t* inUnits, std::size_t inCount) {
    if (inCount != 0) {
        WriteUnits(inUnits, inCount);
    }
    return *this;
}

UTF16OutputStream& UTF16OutputStream::put(char16_t inUnit) {
    WriteUnits(&inUnit, 1);
    return *this;
}

UTF16OutputStream& UTF16OutputStream::flush() {
    FlushUnits();
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(const UTF16String& inText) {
    return write(inText.data(), inText.size());
}

UTF16OutputStream& UTF16OutputStream::operator<<(std::u16string_view inText) {
    return write(inText.data(), inText.size());
}

// Null writes nothing; otherwise the text must end in a zero unit, which is not written.
UTF16OutputStream& UTF16OutputStream::operator<<(const char16_t* inText) {
    if (inText != nullptr) {
        write(inText, std::char_traits<char16_t>::length(inText));
    }
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(char16_t inUnit) {
    return put(inUnit);
}

UTF16OutputStream& UTF16OutputStream::operator<<(const char* inText) {
    if (inText != nullptr) {
        WriteNarrow(inText, std::strlen(inText));
    }
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(const std::string& inText) {
    WriteNarrow(inText.data(), inText.size());
    return *this;
}

// The cast stops a signed char from being sign-extended: byte 0xE9 becomes U+00E9, not 0xFFE9.
UTF16OutputStream& UTF16OutputStream::operator<<(char inByte) {
    return put(static_cast<unsigned char>(inByte));
}

UTF16OutputStream& UTF16OutputStream::operator<<(signed char inByte) {
    return put(static_cast<unsigned char>(inByte));
}

UTF16OutputStream& UTF16OutputStream::operator<<(unsigned char inByte) {
    return put(inByte);
}

UTF16OutputStream& UTF16OutputStream::operator<<(bool inValue) {
    return put(inValue ? u'1' : u'0');
}

UTF16OutputStream& UTF16OutputStream::operator<<(short inNumber) {
    WriteSigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(int inNumber) {
    WriteSigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(long inNumber) {
    WriteSigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(long long inNumber) {
    WriteSigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(unsigned short inNumber) {
    WriteUnsigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(unsigned int inNumber) {
    WriteUnsigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(unsigned long inNumber) {
    WriteUnsigned(inNumber);
    return *this;
}
UTF16OutputStream& UTF16OutputStream::operator<<(unsigned long long inNumber) {
    WriteUnsigned(inNumber);
    return *this;
}

// The chain continues with whatever stream the manipulator returns; passing the free function
// flush here flushes in mid-chain.
UTF16OutputStream& UTF16OutputStream::operator<<(Manipulator inManipulator) {
    return inManipulator(*this);
}

// Every inserter hands its text to WriteUnits in one call, so that a stream shared by threads
// can keep the text of one call in one piece.
void UTF16OutputStream::WriteNarrow(const char* inBytes, std::size_t inCount) {
    constexpr std::size_t kOnStack = 256;
    // Up to 256 bytes are widened without a heap allocation. Each byte becomes one unit of the
    // same value, so UTF-8 sequences are not decoded. A count of 0 still calls WriteUnits.
    if (inCount <= kOnStack) {
        char16_t units[kOnStack];
        for (std::size_t index = 0; index < inCount; ++index) {
            units[index] = static_cast<unsigned char>(inBytes[index]);
        }
        WriteUnits(units, inCount);
        return;
    }
    // Longer text is widened as a whole, because writing it in pieces would break the single call.
    std::u16string units(inCount, u'\0');
    for (std::size_t index = 0; index < inCount; ++index) {
        units[index] = static_cast<unsigned char>(inBytes[index]);
    }
    WriteUnits(units.data(), inCount);
}

void UTF16OutputStream::WriteSigned(std::int64_t inNumber) {
    if (inNumber < 0) {
        // Negating after the conversion to unsigned avoids overflow for the lowest value, whose
        // magnitude 9223372036854775808 does not fit in int64_t.
        WriteDecimal(0 - static_cast<std::uint64_t>(inNumber), true);
    } else {
        WriteDecimal(static_cast<std::uint64_t>(inNumber), false);
    }
}

void UTF16OutputStream::WriteUnsigned(std::uint64_t inNumber) {
    WriteDecimal(inNumber, false);
}

void UTF16OutputStream::WriteDecimal(std::uint64_t inMagnitude, bool inNegative) {
    // Room for the 20 digits of the largest 64-bit value and a sign. Digits are filled in from the
    // end: -42 puts '2' at 20, '4' at 19 and '-' at 18, then writes 3 units.
    char16_t digits[21];
    std::size_t position = sizeof(digits) / sizeof(digits[0]);
    // The body runs at least once, so zero gives "0".
    do {
        digits[--position] = static_cast<char16_t>(u'0' + inMagnitude % 10);
        inMagnitude /= 10;
    } while (inMagnitude != 0);
    if (inNegative) {
        digits[--position] = u'-';
    }
    WriteUnits(digits + position, sizeof(digits) / sizeof(digits[0]) - position);
}

UTF16OutputStream& flush(UTF16OutputStream& inStream) {
    return inStream.flush();
}

} // namespace vaziduze

/*
 * Turns records, positions and command-line arguments into bytes and back. The Append functions
 * add to the end of a caller's buffer; AppendTrace and AppendEnded build their payload separately
 * first, because AppendRecord puts its size in front of it. On the reading side,
 * RecordReader::Next cuts the collected stream into types and payloads, and ParseEnded or
 * ParseUnits decodes a payload, checking lengths before it reads. Both sides rely on the same
 * field order, so AppendEnded and ParseEnded must change together.
 */
#include "WorkerProtocol.h"

#include <cstring>
#include <stdexcept>

namespace quorunittesting {
namespace host {
namespace protocol {

namespace {

// Writes the low inBytes bytes, lowest first, whatever the machine's byte order: 0x0102 in 4 bytes
// becomes 02 01 00 00.
void AppendNumber(std::string& ioBuffer, std::uint64_t inNumber, unsigned inBytes) {
    for (unsigned index = 0; index < inBytes; ++index) {
        ioBuffer.push_back(static_cast<char>((inNumber >> (8 * index)) & 0xffu));
    }
}

// The caller must have checked that inCount bytes, at most 8, lie at inAt.
std::uint64_t ReadNumber(std::string_view inBytes, std::size_t inAt, unsigned inCount) noexcept {
    std::uint64_t number = 0;
    for (unsigned index = 0; index < inCount; ++index) {
        // Without the cast to unsigned char, a byte of 0x80 or more would be sign-extended where
        // char is signed and would set the higher bits of number.
        number |= std::uint64_t{static_cast<unsigned char>(inBytes[inAt + index])} << (8 * index);
    }
    return number;
}

// Whether a UTF-16 unit in memory is laid out as the protocol's little-endian one, so that a
// run of units is copied whole.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || defined(_WIN32)
constexpr bool kUnitsAsInMemory = true;
#else
constexpr bool kUnitsAsInMemory = false;
#endif

// The count in front is of units, not bytes: "ab" becomes a count of 2 and then four bytes of
// text.
void AppendUnits(std::string& ioBuffer, std::u16string_view inText) {
    AppendNumber(ioBuffer, inText.size(), 4);
    if (kUnitsAsInMemory) {
        const std::size_t at = ioBuffer.size();
        ioBuffer.resize(at + 2 * inText.size());
        // An empty view may have a null data pointer, which memcpy must not be given even for a
        // size of 0.
        if (!inText.empty()) {
            std::memcpy(&ioBuffer[at], inText.data(), 2 * inText.size());
        }
        return;
    }
    for (const char16_t unit : inText) {
        AppendNumber(ioBuffer, unit, 2);
    }
}

// Reads a counted run of UTF-16 units at ioAt; false when the payload ends too early.
bool ReadUnits(std::string_view inPayload, std::size_t& ioAt, vaziduze::UTF16String& outText) {
    // ioAt must not be past the end of the payload, or this unsigned subtraction would wrap.
    if (inPayload.size() - ioAt < 4) {
        return false;
    }
    const std::uint64_t count = ReadNumber(inPayload, ioAt, 4);
    ioAt += 4;
    // Dividing the bytes left, rather than doubling the count, cannot overflow: 7 bytes left hold
    // 3 units, so a count of 4 fails. The check comes before the resize, so a bad count allocates
    // nothing.
    if ((inPayload.size() - ioAt) / 2 < count) {
        return false;
    }
    outText.resize(static_cast<std::size_t>(count));
    if (kUnitsAsInMemory) {
        if (count > 0) {
            std::memcpy(&outText[0], inPayload.data() + ioAt, 2 * static_cast<std::size_t>(count));
        }
        ioAt += 2 * static_cast<std::size_t>(count);
        return true;
    }
    for (std::size_t index = 0; index < count; ++index, ioAt += 2) {
        outText[index] = static_cast<char16_t>(ReadNumber(inPayload, ioAt, 2));
    }
    return true;
}

// The value of a lower-case hex digit, as the encoders write them; false for any other byte.
bool LowerHexDigit(char inDigit, unsigned& outValue) noexcept {
    if (inDigit >= '0' && inDigit <= '9') {
        outValue = static_cast<unsigned>(inDigit - '0');
        return true;
    }
    if (inDigit >= 'a' && inDigit <= 'f') {
        outValue = static_cast<unsigned>(inDigit - 'a' + 10);
        return true;
    }
    return false;
}

} // namespace

// The payload must stay within kLargestPayload, as Next throws on a larger one.
void AppendRecord(std::string& ioBuffer, RecordType inType, std::string_view inPayload) {
    ioBuffer.push_back(static_cast<char>(inType));
    AppendNumber(ioBuffer, inPayload.size(), 4);
    ioBuffer.append(inPayload.data(), inPayload.size());
}

void AppendTrace(std::string& ioBuffer, std::u16string_view inText) {
    std::string payload;
    AppendUnits(payload, inText);
    AppendRecord(ioBuffer, RecordType::Trace, payload);
}

// The fixed part takes 26 bytes: position at 0, outcome at 8, stop at 9, elapsed time at 10 and
// outputEnd at 18. The texts of varying length follow, each with its own count.
void AppendEnded(std::string& ioBuffer, const EndedRecord& inRecord) {
    std::string payload;
    AppendNumber(payload, inRecord.position, 8);
    payload.push_back(static_cast<char>(inRecord.outcome));
    payload.push_back(inRecord.stop ? 1 : 0);
    AppendNumber(payload, static_cast<std::uint64_t>(inRecord.elapsedMicroseconds), 8);
    AppendNumber(payload, inRecord.outputEnd, 8);
    AppendUnits(payload, inRecord.qualifiedPath);
    AppendNumber(payload, inRecord.recorded.size(), 4);
    for (const vaziduze::UTF16String& failure : inRecord.recorded) {
        AppendUnits(payload, failure);
    }
    AppendUnits(payload, inRecord.text);
    AppendRecord(ioBuffer, RecordType::Ended, payload);
}

void AppendPosition(std::string& ioBuffer, std::uint64_t inPosition) {
    AppendNumber(ioBuffer, inPosition, 8);
}

// On false, outRecord may already hold some of the fields, so the caller must not use it.
bool ParseEnded(std::string_view inPayload, EndedRecord& outRecord) {
    if (inPayload.size() < 26) {
        return false;
    }
    outRecord.position = ReadNumber(inPayload, 0, 8);
    const auto outcome = static_cast<unsigned char>(inPayload[8]);
    // Compared as a number before the cast, so that outcome only takes values that have an
    // enumerator. This relies on Skipped being the last one.
    if (outcome > static_cast<unsigned char>(Outcome::Skipped)) {
        return false;
    }
    outRecord.outcome = static_cast<Outcome>(outcome);
    outRecord.stop = inPayload[9] != 0;
    outRecord.elapsedMicroseconds = static_cast<std::int64_t>(ReadNumber(inPayload, 10, 8));
    outRecord.outputEnd = ReadNumber(inPayload, 18, 8);
    std::size_t at = 26;
    // ReadUnits has to run first: it moves at behind the path, and the second test measures what
    // is left from there.
    if (!ReadUnits(inPayload, at, outRecord.qualifiedPath) || inPayload.size() - at < 4) {
        return false;
    }
    const std::uint64_t recorded = ReadNumber(inPayload, at, 4);
    at += 4;
    // Each text takes at least its four bytes of count.
    if ((inPayload.size() - at) / 4 < recorded) {
        return false;
    }
    // The check above bounds this allocation by the payload's real size, whatever count the stream
    // claims.
    outRecord.recorded.resize(static_cast<std::size_t>(recorded));
    for (vaziduze::UTF16String& failure : outRecord.recorded) {
        if (!ReadUnits(inPayload, at, failure)) {
            return false;
        }
    }
    // Bytes left over after the last text make the record malformed too.
    return ReadUnits(inPayload, at, outRecord.text) && at == inPayload.size();
}

bool ParseUnits(std::string_view inPayload, vaziduze::UTF16String& outText) {
    std::size_t at = 0;
    return ReadUnits(inPayload, at, outText) && at == inPayload.size();
}

// inBytes must point to at least 8 readable bytes, lowest first, as AppendPosition writes them.
std::uint64_t ParsePosition(const unsigned char* inBytes) noexcept {
    std::uint64_t number = 0;
    for (unsigned index = 0; index < 8; ++index) {
        number |= std::uint64_t{inBytes[index]} << (8 * index);
    }
    return number;
}

// The highest digit of a unit comes first: "A" (U+0041) becomes "u0041", and an empty text becomes
// "u" alone.
std::string EncodeArgument(std::u16string_view inText) {
    static const char kDigits[] = "0123456789abcdef";
    std::string argument;
    argument.reserve(inText.size() * 4 + 1);
    argument.push_back('u'); // never empty, never taken for an option
    for (const char16_t unit : inText) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            argument.push_back(kDigits[(unit >> shift) & 0xf]);
        }
    }
    return argument;
}

bool DecodeArgument(std::string_view inArgument, vaziduze::UTF16String& outText) {
    // The length test ensures that the inner loop below finds four digits for each unit.
    if (inArgument.empty() || inArgument[0] != 'u' || (inArgument.size() - 1) % 4 != 0) {
        return false;
    }
    outText.clear();
    for (std::size_t at = 1; at < inArgument.size(); at += 4) {
        unsigned unit = 0;
        for (std::size_t index = at; index < at + 4; ++index) {
            unsigned value = 0;
            if (!LowerHexDigit(inArgument[index], value)) {
                return false;
            }
            unit = unit * 16 + value;
        }
        outText.push_back(static_cast<char16_t>(unit));
    }
    return true;
}

// Leading zeros are kept, so the length is fixed: 255 becomes "s00000000000000ff".
std::string EncodeSeed(std::uint64_t inSeed) {
    static const char kDigits[] = "0123456789abcdef";
    std::string argument = "s";
    for (int shift = 60; shift >= 0; shift -= 4) {
        argument.push_back(kDigits[(inSeed >> shift) & 0xf]);
    }
    return argument;
}

bool DecodeSeed(std::string_view inArgument, std::uint64_t& outSeed) {
    // With exactly sixteen digits, the value fits 64 bits and the multiplication below cannot
    // overflow.
    if (inArgument.size() != 17 || inArgument[0] != 's') {
        return false;
    }
    outSeed = 0;
    for (std::size_t at = 1; at < inArgument.size(); ++at) {
        unsigned value = 0;
        if (!LowerHexDigit(inArgument[at], value)) {
            return false;
        }
        outSeed = outSeed * 16 + value;
    }
    return true;
}

bool RecordReader::Next(RecordType& outType, std::string_view& outPayload) {
    // Dropping bytes here, and not when a record is handed out, keeps the previous payload's view
    // valid until this call.
    if (consumed > 0 && consumed == pending.size()) {
        pending.clear();
        consumed = 0;
    } else if (consumed > 65536 && consumed * 2 > pending.size()) {
        // Erasing only when more than half is consumed moves fewer bytes than it frees: with 70000
        // of 100000 consumed, 30000 move.
        pending.erase(0, consumed);
        consumed = 0;
    }
    const std::string_view rest(pending.data() + consumed, pending.size() - consumed);
    if (rest.size() < kHeaderSize) {
        return false;
    }
    const auto type = static_cast<unsigned char>(rest[0]);
    const std::uint64_t size = ReadNumber(rest, 1, 4);
    // Judged from the header alone, so a broken stream fails at once instead of waiting for a
    // payload that may never come.
    if (type < static_cast<unsigned char>(RecordType::Ready) ||
        type > static_cast<unsigned char>(RecordType::Ended) || size > kLargestPayload) {
        throw std::runtime_error("the test worker wrote a malformed record");
    }
    // The payload is still incomplete; consumed stays put, so the header is read again after the
    // next Add.
    if (rest.size() - kHeaderSize < size) {
        return false;
    }
    outType = static_cast<RecordType>(type);
    outPayload = rest.substr(kHeaderSize, static_cast<std::size_t>(size));
    consumed += kHeaderSize + static_cast<std::size_t>(size);
    return true;
}

} // namespace protocol
} // namespace host
} // namespace quorunittesting

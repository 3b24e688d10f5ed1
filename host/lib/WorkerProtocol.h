#pragma once

#include <vaziduze/Strings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorunittesting {
namespace host {

// The records between an isolated run's session and its workers.
//
// Session to worker: the positions of the cases to run, each a little-endian 64-bit number, in
// increasing order; the end of the stream means no more cases. A position counts the cases the
// run's context includes (before any host filter), in tree order, from 0.
//
// Worker to session: records of one type byte, a little-endian 32-bit payload size and the
// payload. The worker writes each record whole with one write, as soon as it has it, and never
// waits for the session between cases.
namespace protocol {

enum class RecordType : std::uint8_t {
    Ready = 1,      // the modules are loaded and the tests installed; no payload
    LoadFailed = 2, // the worker cannot run: UTF-8 text of the reason
    Trace = 3,      // text the running body wrote to its context's trace stream: UTF-16 units
    Ended = 4,      // a case ended: position, outcome, stop flag, elapsed, path, outcome texts
};

// How a case ended in the worker, as the session's runner must end it.
enum class Outcome : std::uint8_t {
    Passed = 0,
    Failure = 1,
    Error = 2,
    UnknownException = 3,
    Skipped = 4,
};

struct EndedRecord {
    std::uint64_t position = 0;
    Outcome outcome = Outcome::Passed;
    bool stop = false; // the body (or its outcome) asked the run to stop
    std::int64_t elapsedMicroseconds = 0;
    // Where the worker's standard output stood when the case ended (what the body wrote ends
    // there); kNoOffset when it is no file.
    std::uint64_t outputEnd = 0;
    vaziduze::UTF16String qualifiedPath;
    // The failures the body recorded, each as the runner had it, in order.
    std::vector<vaziduze::UTF16String> recorded;
    // The outcome line of what ended the body early (an error, an exception, a skip); empty
    // when it returned. A failure's lines are all in recorded.
    vaziduze::UTF16String text;
};

constexpr std::size_t kHeaderSize = 5;
constexpr std::uint64_t kNoOffset = ~std::uint64_t{0};
// A record larger than this is a broken stream, not a record.
constexpr std::uint32_t kLargestPayload = 64u * 1024u * 1024u;

// Appends one record to ioBuffer.
void AppendRecord(std::string& ioBuffer, RecordType inType, std::string_view inPayload);
void AppendTrace(std::string& ioBuffer, std::u16string_view inText);
void AppendEnded(std::string& ioBuffer, const EndedRecord& inRecord);
void AppendPosition(std::string& ioBuffer, std::uint64_t inPosition);

// Reads the payload of an Ended or Trace record; false when it is malformed.
bool ParseEnded(std::string_view inPayload, EndedRecord& outRecord);
bool ParseUnits(std::string_view inPayload, vaziduze::UTF16String& outText);
std::uint64_t ParsePosition(const unsigned char* inBytes) noexcept;

// The run's path as one command-line argument: four hexadecimal digits per UTF-16 unit, so
// that every path, lone surrogates and control characters included, reaches the worker intact.
std::string EncodeArgument(std::u16string_view inText);
// False when inArgument is not such an argument.
bool DecodeArgument(std::string_view inArgument, vaziduze::UTF16String& outText);
// A shuffle's seed as an argument: "s" and sixteen hexadecimal digits.
std::string EncodeSeed(std::uint64_t inSeed);
// False when inArgument is not such an argument.
bool DecodeSeed(std::string_view inArgument, std::uint64_t& outSeed);

// Collects the bytes of a worker's stream and hands out its complete records.
class RecordReader {
public:
    void Add(const char* inBytes, std::size_t inCount) { pending.append(inBytes, inCount); }
    // The next complete record, if there is one: true and its type and payload (valid until
    // the next call of Add or Next). Throws std::runtime_error on a malformed stream.
    bool Next(RecordType& outType, std::string_view& outPayload);
    // True when bytes of an incomplete record are left.
    bool HasPartialRecord() const noexcept { return consumed < pending.size(); }

private:
    std::string pending;
    std::size_t consumed = 0;
};

} // namespace protocol
} // namespace host
} // namespace quorunittesting

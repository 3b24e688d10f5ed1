#pragma once

#include "PackedLogText.h"

#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorunittesting {

class ElapsedLineMemo;

// The log of one test: the header line "Test: " and its qualified path, the elapsed-time line,
// and the failure or error text when the test did not pass. Every line ends with CR LF.
// A run keeps the log of every test until it ends, so a log keeps only what its text is made
// from: the path and the lines written to it (PackedLogText) and the elapsed time, whose line is
// made again when the text is asked for (the same duration always gives the same line).
class TestLog {
public:
    TestLog() noexcept;
    explicit TestLog(const UTF16String& inTestPath);
    explicit TestLog(std::u16string_view inTestPath);
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;
    ~TestLog();

    // Makes this the fresh log of inTestPath: header line only, no start, zero elapsed.
    void Renew(std::u16string_view inTestPath);

    void Write(const TestFailure& inFailure);
    void Write(const TestError& inError);
    void Write(const UTF16String& inText);

    // Stores inElapsed; its elapsed-time line follows what has been written so far.
    void RecordElapsed(const boost::posix_time::time_duration& inElapsed);

    void SetStart(const boost::posix_time::ptime& inStart) noexcept { start = inStart; }
    const boost::posix_time::ptime& Start() const noexcept { return start; }
    const boost::posix_time::time_duration& Elapsed() const noexcept { return elapsed; }
    // Appends the path to ioText.
    void AppendPath(UTF16String& ioText) const;
    bool HasPath(std::u16string_view inPath) const noexcept;
    // Negative, zero or positive as the path comes before, equals or comes after inPath, unit
    // by unit, a shorter path before the longer one it begins.
    int ComparePath(std::u16string_view inPath) const noexcept;
    // The whole text so far: empty for a log made without a path and not written to.
    UTF16String Text() const;
    // Appends Text() to ioText, which grows at most once; unchanged when that fails.
    void AppendText(UTF16String& ioText) const;
    // The same, from what a runner has at hand: inOwnPath is this log's own path whole (the
    // kept one needs no widening), and ioElapsedLines makes the elapsed-time line.
    void AppendText(UTF16String& ioText, std::u16string_view inOwnPath,
                    ElapsedLineMemo& ioElapsedLines) const;

private:
    static constexpr std::uint32_t kNoElapsedLine = 0xffffffffu;

    // AppendText with the path given (or, when null, the kept one) and the elapsed-time line
    // made by ioElapsedLines (or, when null, made afresh).
    void AppendTextUsing(UTF16String& ioText, const std::u16string_view* inOwnPath,
                         ElapsedLineMemo* ioElapsedLines) const;

    void WriteLine(const char16_t* inUnits, std::size_t inCount);

    PackedLogText packed;
    // Where the elapsed-time line stands among the lines, kNoElapsedLine while none is.
    std::uint32_t elapsedAt = kNoElapsedLine;
    bool hasHeader = false;
    boost::posix_time::ptime start;
    boost::posix_time::time_duration elapsed;
};

// Writes the log's whole text so far, without a line end.
vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog);

} // namespace quorunittesting

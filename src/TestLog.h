#pragma once

#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorunittesting {

// The log of one test: the header line "Test: " and its qualified path, the elapsed-time line,
// and the failure or error text when the test did not pass. Every line ends with CR LF.
// A run keeps the log of every test until it ends, so a log keeps only what its text is made
// from: the path, the lines written to it and the elapsed time, whose line is made again when
// the text is asked for (the same duration always gives the same line). A passing test's log
// is the path in one block and a few numbers.
class TestLog {
public:
    TestLog();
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
    UTF16String TestPath() const;
    // The path, without a copy; valid until the log is written to.
    std::u16string_view PathView() const noexcept;
    // The whole text so far: empty for a log made without a path.
    UTF16String Text() const;
    // Appends Text() to ioText, which grows at most once.
    void AppendText(UTF16String& ioText) const;

private:
    void WriteLine(const char16_t* inUnits, std::size_t inCount);
    // The lines after the header, without a copy.
    std::u16string_view Lines() const noexcept;

    static constexpr std::uint32_t kNoElapsedLine = 0xffffffffu;

    // The path, then every line written after the header but the elapsed-time line.
    UTF16String units;
    std::uint32_t pathLength = 0;
    // Where the elapsed-time line stands among the lines, kNoElapsedLine while none is.
    std::uint32_t elapsedAt = kNoElapsedLine;
    boost::posix_time::ptime start;
    boost::posix_time::time_duration elapsed;
    bool hasHeader = false;
};

// Writes the log's whole text so far, without a line end.
vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog);

} // namespace quorunittesting

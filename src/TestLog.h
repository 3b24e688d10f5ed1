#pragma once

#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <string_view>

namespace quorunittesting {

// The log of one test: the header line "Test: " and its qualified path, the elapsed-time line,
// and the failure or error text when the test did not pass. Every line ends with CR LF.
// A run keeps the log of every test until it ends, so a log is one string and two times; the
// path is kept once, inside the header line.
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

    // Stores inElapsed and appends the elapsed-time line; the line is made before anything is
    // appended, so a failure to make it leaves the text unchanged.
    void RecordElapsed(const boost::posix_time::time_duration& inElapsed);

    void SetStart(const boost::posix_time::ptime& inStart) noexcept { start = inStart; }
    const boost::posix_time::ptime& Start() const noexcept { return start; }
    const boost::posix_time::time_duration& Elapsed() const noexcept { return elapsed; }
    // The path inside the header line, without a copy; valid until the log is written to.
    std::u16string_view PathView() const noexcept;
    const UTF16String& Text() const noexcept { return text; }

private:
    void WriteLine(const char16_t* inUnits, std::size_t inCount);

    UTF16String text;
    std::size_t pathLength = 0;
    boost::posix_time::ptime start;
    boost::posix_time::time_duration elapsed;
};

// Writes the log's whole text so far, without a line end.
vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog);

} // namespace quorunittesting

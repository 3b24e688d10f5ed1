#include "TestLog.h"

#include "DurationText.h"
#include "core/EndLine.h"

namespace quorunittesting {

namespace {
constexpr char16_t kHeader[] = u"Test: ";
constexpr char16_t kElapsedLabel[] = u"Elapsed Time: ";
} // namespace

TestLog::TestLog() = default;

TestLog::TestLog(const UTF16String& inTestPath) : testPath(inTestPath) {
    text << kHeader << testPath << core::EndLine;
}

TestLog::~TestLog() = default;

void TestLog::Renew(const UTF16String& inTestPath) {
    testPath = inTestPath;
    text.str(UTF16String());
    text << kHeader << testPath << core::EndLine;
    start = boost::posix_time::ptime();
    elapsed = boost::posix_time::time_duration();
}

void TestLog::Write(const TestFailure& inFailure) {
    const char16_t* message = inFailure.Message();
    WriteLine(message, std::char_traits<char16_t>::length(message));
}

void TestLog::Write(const TestError& inError) {
    const char16_t* message = inError.Message();
    WriteLine(message, std::char_traits<char16_t>::length(message));
}

void TestLog::Write(const UTF16String& inText) {
    WriteLine(inText.data(), inText.size());
}

void TestLog::RecordElapsed(const boost::posix_time::time_duration& inElapsed) {
    elapsed = inElapsed;
    const UTF16String line = TimeLine(kElapsedLabel, inElapsed);
    text << line << core::EndLine;
}

void TestLog::WriteLine(const char16_t* inUnits, std::size_t inCount) {
    text.write(inUnits, inCount);
    text << core::EndLine;
}

vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog) {
    return inStream << inLog.Text();
}

} // namespace quorunittesting

#include "TestLog.h"

#include "DurationText.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

namespace quorunittesting {

namespace {

constexpr std::u16string_view kHeader = trace::kLogHeader;
constexpr std::u16string_view kElapsedLabel = trace::kElapsedTime;
// Room kept behind the header line for the elapsed-time line of a test shorter than 1,000
// seconds, so that a passing test's log is allocated once and at its final size.
constexpr std::size_t kElapsedLineRoom = 58;

} // namespace

TestLog::TestLog() = default;

TestLog::TestLog(const UTF16String& inTestPath)
    : TestLog(std::u16string_view(inTestPath.data(), inTestPath.size())) {}

TestLog::TestLog(std::u16string_view inTestPath) {
    Renew(inTestPath);
}

TestLog::~TestLog() = default;

void TestLog::Renew(std::u16string_view inTestPath) {
    const std::u16string_view lineEnd(core::LineEnd.data(), core::LineEnd.size());
    UTF16String fresh;
    fresh.reserve(kHeader.size() + inTestPath.size() + lineEnd.size() + kElapsedLineRoom);
    fresh.append(kHeader.data(), kHeader.size());
    fresh.append(inTestPath.data(), inTestPath.size());
    fresh.append(lineEnd.data(), lineEnd.size());
    text.swap(fresh);
    pathLength = inTestPath.size();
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
    AppendTimeLine(text, kElapsedLabel, inElapsed,
                   std::u16string_view(core::LineEnd.data(), core::LineEnd.size()));
}

std::u16string_view TestLog::PathView() const noexcept {
    if (pathLength == 0) {
        return {};
    }
    return std::u16string_view(text.data() + kHeader.size(), pathLength);
}

void TestLog::WriteLine(const char16_t* inUnits, std::size_t inCount) {
    text.reserve(text.size() + inCount + core::LineEnd.size());
    text.append(inUnits, inCount);
    text.append(core::LineEnd);
}

vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog) {
    return inStream << inLog.Text();
}

} // namespace quorunittesting

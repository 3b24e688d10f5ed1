#include "TestLog.h"

#include "DurationText.h"
#include "core/EndLine.h"

#include <stdexcept>

namespace quorunittesting {

namespace {

constexpr std::u16string_view kHeader = u"Test: ";
constexpr std::u16string_view kElapsedLabel = u"Elapsed Time: ";
// Room for the elapsed-time line of a test shorter than 1,000 seconds, so that the text is
// made in one block at its final size.
constexpr std::size_t kElapsedLineRoom = 58;

std::u16string_view LineEnd() noexcept {
    return std::u16string_view(core::LineEnd.data(), core::LineEnd.size());
}

// The lengths a log keeps fit in 32 bits; a longer text is refused instead of cut.
std::uint32_t Length32(std::size_t inLength) {
    if (inLength >= 0xffffffffu) {
        throw std::length_error("test log too long");
    }
    return static_cast<std::uint32_t>(inLength);
}

} // namespace

TestLog::TestLog() = default;

TestLog::TestLog(const UTF16String& inTestPath)
    : TestLog(std::u16string_view(inTestPath.data(), inTestPath.size())) {}

TestLog::TestLog(std::u16string_view inTestPath) {
    Renew(inTestPath);
}

TestLog::~TestLog() = default;

void TestLog::Renew(std::u16string_view inTestPath) {
    const std::uint32_t length = Length32(inTestPath.size());
    UTF16String fresh(inTestPath.data(), inTestPath.size());
    units.swap(fresh);
    pathLength = length;
    elapsedAt = kNoElapsedLine;
    start = boost::posix_time::ptime();
    elapsed = boost::posix_time::time_duration();
    hasHeader = true;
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
    if (elapsedAt != kNoElapsedLine) {
        // A second elapsed time: the first one's line becomes written text, where it stood.
        UTF16String line;
        AppendTimeLine(line, kElapsedLabel, elapsed, LineEnd());
        const std::uint32_t lines = Length32(units.size() + line.size());
        units.insert(pathLength + elapsedAt, line);
        elapsedAt = lines - pathLength;
    } else {
        elapsedAt = Length32(units.size()) - pathLength;
    }
    elapsed = inElapsed;
}

UTF16String TestLog::TestPath() const {
    const std::u16string_view path = PathView();
    return UTF16String(path.data(), path.size());
}

std::u16string_view TestLog::PathView() const noexcept {
    return std::u16string_view(units.data(), pathLength);
}

std::u16string_view TestLog::Lines() const noexcept {
    return std::u16string_view(units).substr(pathLength);
}

UTF16String TestLog::Text() const {
    UTF16String text;
    AppendText(text);
    return text;
}

void TestLog::AppendText(UTF16String& ioText) const {
    const std::u16string_view path = PathView();
    const std::u16string_view lines = Lines();
    const std::size_t before = elapsedAt == kNoElapsedLine ? lines.size() : elapsedAt;
    const std::size_t oldSize = ioText.size();
    ioText.reserve(oldSize + kHeader.size() + path.size() + LineEnd().size() + lines.size() +
                   kElapsedLineRoom);
    try {
        if (hasHeader) {
            ioText.append(kHeader.data(), kHeader.size());
            ioText.append(path.data(), path.size());
            ioText.append(LineEnd().data(), LineEnd().size());
        }
        ioText.append(lines.data(), before);
        if (elapsedAt != kNoElapsedLine) {
            AppendTimeLine(ioText, kElapsedLabel, elapsed, LineEnd());
            ioText.append(lines.data() + before, lines.size() - before);
        }
    } catch (...) {
        ioText.resize(oldSize);
        throw;
    }
}

void TestLog::WriteLine(const char16_t* inUnits, std::size_t inCount) {
    Length32(units.size() + inCount + LineEnd().size());
    units.reserve(units.size() + inCount + LineEnd().size());
    units.append(inUnits, inCount);
    units.append(core::LineEnd);
}

vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog) {
    return inStream << inLog.Text();
}

} // namespace quorunittesting

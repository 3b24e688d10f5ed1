/*
 * Builds the text of one test's log from parts kept separately. Written lines go into packed
 * storage, while the header and the latest elapsed time are kept as a flag and a duration and
 * turned into text only on request. The offset elapsedAt ties them together: it says where among
 * the stored lines the elapsed-time line belongs. Both AppendText forms and Text end in
 * AppendTextUsing, which joins the parts in order.
 */
#include "TestLog.h"

#include "DurationText.h"
#include "ElapsedLineMemo.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

namespace quorunittesting {

namespace {

constexpr std::u16string_view kHeader = trace::kLogHeader;
constexpr std::u16string_view kElapsedLabel = trace::kElapsedTime;
// Room for the elapsed-time line of a test shorter than 1,000 seconds, so that the text is
// made in one block at its final size.
constexpr std::size_t kElapsedLineRoom = 58;

std::u16string_view LineEnd() noexcept {
    return std::u16string_view(core::LineEnd.data(), core::LineEnd.size());
}

} // namespace

// A run keeps every log until it ends: the size is part of what the row "packed log storage" of
// bench/README.md measured (the pool block of the text aside).
static_assert(sizeof(void*) != 8 || sizeof(TestLog) <= 40, "a kept log grew");

TestLog::TestLog() noexcept = default;

TestLog::TestLog(const UTF16String& inTestPath)
    : TestLog(std::u16string_view(inTestPath.data(), inTestPath.size())) {}

TestLog::TestLog(std::u16string_view inTestPath) {
    Renew(inTestPath);
}

TestLog::~TestLog() = default;

void TestLog::Renew(std::u16string_view inTestPath) {
    // Replaces the path and drops the old lines, so the old offset must go too: it would point
    // into text that is no longer there.
    packed.Reset(inTestPath);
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
    // Only the latest time is kept as a duration. Say it stands at offset 10 of 32 stored units
    // when a second arrives: the first is written out as text between units 10 and 11, and the new
    // one goes after everything.
    if (elapsedAt != kNoElapsedLine) {
        // A second elapsed time: the first one's line becomes written text, where it stood.
        UTF16String line;
        // Must come before elapsed is overwritten below, since the line is made from the old
        // duration.
        AppendTimeLine(line, kElapsedLabel, elapsed, LineEnd());
        const std::u16string_view lines = packed.Lines();
        const std::uint32_t at = elapsedAt;
        packed.ReplaceLines(lines.substr(0, at), std::u16string_view(line.data(), line.size()),
                            lines.substr(at));
    }
    // Measured after the replacement, so the offset counts the line just inserted. It does not
    // count the header, which is not among the stored lines.
    elapsedAt = static_cast<std::uint32_t>(packed.Lines().size());
    elapsed = inElapsed;
}

void TestLog::AppendPath(UTF16String& ioText) const {
    packed.AppendPath(ioText);
}

bool TestLog::HasPath(std::u16string_view inPath) const noexcept {
    // The lengths are compared first, so a path of another length is ruled out without looking at
    // its units.
    return inPath.size() == packed.PathLength() && packed.ComparePath(inPath) == 0;
}

int TestLog::ComparePath(std::u16string_view inPath) const noexcept {
    return packed.ComparePath(inPath);
}

UTF16String TestLog::Text() const {
    UTF16String text;
    AppendText(text);
    return text;
}

void TestLog::AppendText(UTF16String& ioText) const {
    AppendTextUsing(ioText, nullptr, nullptr);
}

void TestLog::AppendText(UTF16String& ioText, std::u16string_view inOwnPath,
                         ElapsedLineMemo& ioElapsedLines) const {
    AppendTextUsing(ioText, &inOwnPath, &ioElapsedLines);
}

void TestLog::AppendTextUsing(UTF16String& ioText, const std::u16string_view* inOwnPath,
                              ElapsedLineMemo* ioElapsedLines) const {
    const std::u16string_view lines = packed.Lines();
    // Splits the stored lines around the elapsed-time line. With 32 units and an offset of 10,
    // units 0 to 9 come before it and the other 22 after; without an elapsed time all of them
    // count as before.
    const std::size_t before = elapsedAt == kNoElapsedLine ? lines.size() : elapsedAt;
    const std::size_t oldSize = ioText.size();
    ioText.reserve(oldSize + kHeader.size() + packed.PathLength() + LineEnd().size() +
                   lines.size() + kElapsedLineRoom);
    try {
        if (hasHeader) {
            ioText.append(kHeader.data(), kHeader.size());
            if (inOwnPath != nullptr) {
                ioText.append(inOwnPath->data(), inOwnPath->size());
            } else {
                packed.AppendPath(ioText);
            }
            ioText.append(LineEnd().data(), LineEnd().size());
        }
        ioText.append(lines.data(), before);
        if (elapsedAt != kNoElapsedLine) {
            if (ioElapsedLines != nullptr) {
                ioElapsedLines->Append(ioText, elapsed);
            } else {
                AppendTimeLine(ioText, kElapsedLabel, elapsed, LineEnd());
            }
            ioText.append(lines.data() + before, lines.size() - before);
        }
    } catch (...) {
        // Cuts off whatever was already appended, so the caller's text is as it was before the
        // exception goes on.
        ioText.resize(oldSize);
        throw;
    }
}

void TestLog::WriteLine(const char16_t* inUnits, std::size_t inCount) {
    // The old lines stay in front and the new text and line end follow, so an offset recorded
    // earlier in elapsedAt stays right.
    packed.ReplaceLines(packed.Lines(), std::u16string_view(inUnits, inCount), LineEnd());
}

vaziduze::UTF16OutputStream& operator<<(vaziduze::UTF16OutputStream& inStream,
                                        const TestLog& inLog) {
    return inStream << inLog.Text();
}

} // namespace quorunittesting

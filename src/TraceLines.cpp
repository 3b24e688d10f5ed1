/*
 * Builds the trace's composed lines at the end of a caller's buffer and writes finished text out
 * line by line. The appending functions never clear the buffer, so calls can be chained, and a
 * caller that reuses a buffer must clear it first. Lines are closed with the same line end that
 * the writing function later searches for to split the text.
 */
#include "TraceLines.h"

#include "DurationText.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {

namespace {

void AppendLineEnd(vaziduze::UTF16String& ioText) {
    ioText.append(core::LineEnd);
}

} // namespace

void AppendHeading(vaziduze::UTF16String& ioText, std::u16string_view inHeading,
                   const vaziduze::UTF16String& inPath) {
    // The buffer may already hold earlier text, which must not count towards the width of the
    // rule.
    const std::size_t start = ioText.size();
    ioText.append(inHeading.data(), inHeading.size());
    if (!inPath.empty()) {
        ioText += trace::kHeadingPathOpen;
        ioText += inPath;
        ioText += trace::kHeadingPathClose;
    }
    ioText += trace::kHeadingEnd;
    // Measured before the line end is added, so the rule is as wide as the heading itself: "Tests"
    // with the path "A.B" gives "Tests (A.B):", 12 units, and so 12 dashes.
    const std::size_t length = ioText.size() - start;
    AppendLineEnd(ioText);
    ioText.append(length, trace::kHeadingRule);
    AppendLineEnd(ioText);
}

// Nothing is put between the path and the name, so a path followed by a name must bring its own
// trailing separator, as the one from PathBelowRootView does.
void AppendRunningLine(vaziduze::UTF16String& ioText, std::u16string_view inPathBelowRoot,
                       std::u16string_view inName) {
    const std::u16string_view running(trace::kRunning);
    ioText.reserve(ioText.size() + running.size() + inPathBelowRoot.size() + inName.size() +
                   core::LineEnd.size());
    ioText.append(running.data(), running.size());
    ioText.append(inPathBelowRoot.data(), inPathBelowRoot.size());
    ioText.append(inName.data(), inName.size());
    AppendLineEnd(ioText);
}

void AppendSummary(vaziduze::UTF16String& ioText, const boost::posix_time::time_duration& inTotal,
                   std::int64_t inRunCount, const std::vector<vaziduze::UTF16String>& inFailed) {
    using vaziduze::utility::NumberToString;
    // Taken from the list itself, so the number always matches the paths printed below it; a path
    // listed twice counts twice.
    const auto failedCount = static_cast<std::int64_t>(inFailed.size());
    AppendTimeLine(ioText, trace::kTotalTestTime, inTotal);
    AppendLineEnd(ioText);
    AppendLineEnd(ioText);
    ioText += trace::kTestSummary;
    AppendLineEnd(ioText);
    ioText += trace::kCountIndent;
    ioText += NumberToString(inRunCount);
    ioText += trace::kRunCountEnd;
    AppendLineEnd(ioText);
    ioText += trace::kCountIndent;
    ioText += NumberToString(failedCount);
    ioText += trace::kFailedCountEnd;
    AppendLineEnd(ioText);
    // Without failures the report ends at the count line, with no heading over an empty list.
    if (failedCount != 0) {
        ioText += trace::kFailedTests;
        AppendLineEnd(ioText);
        for (const vaziduze::UTF16String& failed : inFailed) {
            ioText += trace::kFailedTestIndent;
            ioText += failed;
            AppendLineEnd(ioText);
        }
    }
}

void WriteLines(vaziduze::UTF16OutputStream& inStream, const vaziduze::UTF16String& inText) {
    const std::u16string_view lineEnd(core::LineEnd.data(), core::LineEnd.size());
    const std::u16string_view text(inText.data(), inText.size());
    std::size_t start = 0;
    // Each pass writes up to and including the next line end, or to the end of the text when none
    // is left, so an unfinished last line is written and flushed too. "ab", CR LF, "cd" goes out
    // as 4 units, then 2. An empty text writes and flushes nothing.
    while (start < text.size()) {
        const std::size_t found = text.find(lineEnd, start);
        const std::size_t end =
            found == std::u16string_view::npos ? text.size() : found + lineEnd.size();
        inStream.write(text.data() + start, end - start).flush();
        start = end;
    }
}

} // namespace quorunittesting

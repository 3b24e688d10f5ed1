/*
 * Returns single pieces of the run's trace as strings, using the line helpers, texts and log class
 * that the runner also uses, so that both follow the same format. Each call makes a fresh string
 * and leaves nothing behind for the next.
 */
#include "quorunittesting/TraceText.h"

#include "DurationText.h"
#include "TestLog.h"
#include "TraceLines.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

namespace quorunittesting {

vaziduze::UTF16String ElapsedTimeLineText(const boost::posix_time::time_duration& inElapsed) {
    vaziduze::UTF16String line;
    AppendTimeLine(line, trace::kElapsedTime, inElapsed,
                   std::u16string_view(core::LineEnd.data(), core::LineEnd.size()));
    return line;
}

vaziduze::UTF16String ListHeadingText(const vaziduze::UTF16String& inPath) {
    vaziduze::UTF16String text;
    AppendHeading(text, trace::kInstalledTestsHeading, inPath);
    return text;
}

vaziduze::UTF16String RunHeadingText(const vaziduze::UTF16String& inPath) {
    vaziduze::UTF16String text;
    AppendHeading(text, trace::kRunningTestsHeading, inPath);
    return text;
}

vaziduze::UTF16String RunningLineText(std::u16string_view inQualifiedPath) {
    // Only the first dot matters: it ends the root component, which the running line leaves out.
    // "Root.A.Test" becomes "A.Test", while a path without a dot leaves just the label. The rest
    // is passed whole as the path part with an empty name, which gives the same line as passing
    // the two separately.
    const std::size_t separator = inQualifiedPath.find(u'.');
    const std::u16string_view below = separator == std::u16string_view::npos
                                          ? std::u16string_view()
                                          : inQualifiedPath.substr(separator + 1);
    vaziduze::UTF16String line;
    AppendRunningLine(line, below, std::u16string_view());
    return line;
}

vaziduze::UTF16String OutcomeLineText(TestOutcomeKind inKind) {
    switch (inKind) {
    case TestOutcomeKind::Error:
        return trace::kTestErrorText;
    case TestOutcomeKind::UnknownException:
        return trace::kUnknownError;
    // A pass writes no outcome line, and the text of a failure or a skip varies with the test, so
    // there is no fixed line to return for them.
    default:
        return vaziduze::UTF16String();
    }
}

vaziduze::UTF16String TestLogText(std::u16string_view inQualifiedPath,
                                  const boost::posix_time::time_duration& inElapsed,
                                  std::u16string_view inOutcomeLine) {
    // The runner's own log, filled as a run fills it.
    TestLog log(inQualifiedPath);
    // The time is recorded before the outcome is written, in the order of a run, where the body's
    // timing ends before its outcome reaches the log.
    log.RecordElapsed(inElapsed);
    // An empty outcome line stands for a test that passed, whose log gets no further line.
    if (!inOutcomeLine.empty()) {
        log.Write(vaziduze::UTF16String(inOutcomeLine.data(), inOutcomeLine.size()));
    }
    vaziduze::UTF16String text;
    log.AppendText(text);
    // The log's text is followed by one more line end, just as the runner adds it when it shows a
    // log in verbose mode.
    text.append(core::LineEnd);
    return text;
}

vaziduze::UTF16String SequenceTerminatedText() {
    vaziduze::UTF16String line(trace::kTestSequenceTerminated);
    line.append(core::LineEnd);
    return line;
}

vaziduze::UTF16String SummaryText(const boost::posix_time::time_duration& inTotal,
                                  std::int64_t inRunCount,
                                  const std::vector<vaziduze::UTF16String>& inFailedTests) {
    vaziduze::UTF16String text;
    AppendSummary(text, inTotal, inRunCount, inFailedTests);
    return text;
}

} // namespace quorunittesting

#pragma once

#include "quorunittesting/Export.h"
#include "quorunittesting/TestOutcome.h"

#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorunittesting {

// The texts a listing or run writes on the trace stream, for a host that writes the same trace
// from results it got another way (a case run in another process, say). Each is made by the
// code the library's own listing and run write with, so the two cannot drift apart. Every line
// ends in CR LF. A run's trace, in order:
//
//   RunHeadingText(path)                     "Running tests (PATH):" and its dashes
//   for each case it runs:
//     RunningLineText(qualifiedPath)         "Running: Math.Add"
//     TestLogText(qualifiedPath, ...)        "Test: root.Math.Add", the elapsed-time line, the
//                                            outcome line when it did not pass, an empty line
//     SequenceTerminatedText()               only after a case that stopped the run
//   an empty line, then SummaryText(...)     "Total Test Time: ...", the counts, failed paths

// The duration as hours (two digits at least), minutes and seconds, and "." with six digits
// of microseconds when the part below one second is not zero: 00:00:01.234567, 26:00:00. A
// negative duration shows its magnitude, without a sign (-5,000 us: 00:00:00.005000); the
// special values show as not-a-date-time, +infinity and -infinity.
QUORUNITTESTING_API vaziduze::UTF16String
DurationText(const boost::posix_time::time_duration& inDuration);

// "Elapsed Time: ", the duration text, " clock ticks.", "   (", the whole milliseconds
// (truncated toward zero, with their sign: -5 for -5,000 us) and " ms)", then CR LF.
QUORUNITTESTING_API vaziduze::UTF16String
ElapsedTimeLineText(const boost::posix_time::time_duration& inElapsed);

// The heading of a listing ("Installed tests") or a run ("Running tests"): " (" inPath ")"
// when the path is not empty, ":", CR LF, as many "-" as the line has UTF-16 units, CR LF.
QUORUNITTESTING_API vaziduze::UTF16String ListHeadingText(const vaziduze::UTF16String& inPath);
QUORUNITTESTING_API vaziduze::UTF16String RunHeadingText(const vaziduze::UTF16String& inPath);

// The line that announces a case: "Running: ", the qualified path without its first name (the
// root suite) and the "." behind it, CR LF.
QUORUNITTESTING_API vaziduze::UTF16String RunningLineText(std::u16string_view inQualifiedPath);

// The fixed outcome line of a kind: "class TestError!" for Error, "Unknown Error!" for
// UnknownException; empty for the others (a failure's line is its message).
QUORUNITTESTING_API vaziduze::UTF16String OutcomeLineText(TestOutcomeKind inKind);

// The log of a case as a run shows it: "Test: " and the qualified path, the elapsed-time line,
// inOutcomeLine when it is not empty (each line ended by CR LF), then an empty line.
QUORUNITTESTING_API vaziduze::UTF16String
TestLogText(std::u16string_view inQualifiedPath, const boost::posix_time::time_duration& inElapsed,
            std::u16string_view inOutcomeLine);

// "Test sequence terminated!" and CR LF: written after the log of a case that stopped the run.
QUORUNITTESTING_API vaziduze::UTF16String SequenceTerminatedText();

// The end-of-run report: "Total Test Time: " with the total's duration text and milliseconds,
// an empty line, "Test Summary:", "    N test(s) were run.", "    M test(s) failed." and, when
// inFailedTests is not empty, "    Failed tests:" and each path indented by eight spaces.
QUORUNITTESTING_API vaziduze::UTF16String
SummaryText(const boost::posix_time::time_duration& inTotal, std::int64_t inRunCount,
            const std::vector<vaziduze::UTF16String>& inFailedTests);

} // namespace quorunittesting

#pragma once

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorunittesting {

// The lines of the trace that are made from more than one piece, each appended whole to
// ioText with its CR LF. The driver, the runner and the context write with these, and so do the
// exported texts of quorunittesting/TraceText.h. On an exception ioText may hold part of a line.

// inHeading, " (" inPath ")" when the path is not empty, ":", then a line of as many "-".
void AppendHeading(vaziduze::UTF16String& ioText, std::u16string_view inHeading,
                   const vaziduze::UTF16String& inPath);

// "Running: ", inPathBelowRoot, inName (either may be empty).
void AppendRunningLine(vaziduze::UTF16String& ioText, std::u16string_view inPathBelowRoot,
                       std::u16string_view inName);

// The end-of-run report, from its total time, its run count and its failed paths.
void AppendSummary(vaziduze::UTF16String& ioText, const boost::posix_time::time_duration& inTotal,
                   std::int64_t inRunCount, const std::vector<vaziduze::UTF16String>& inFailed);

// Writes inText on inStream a line at a time, flushing after each CR LF as EndLine does.
void WriteLines(vaziduze::UTF16OutputStream& inStream, const vaziduze::UTF16String& inText);

} // namespace quorunittesting

#pragma once

#include "quorunittesting/TraceText.h"

#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string_view>

namespace quorunittesting {

// DurationText (quorunittesting/TraceText.h) is made here too.

// The whole milliseconds of a duration, truncated toward zero.
std::int64_t WholeMilliseconds(const boost::posix_time::time_duration& inDuration);

// inLabel, the duration text, " clock ticks.", "   (", the whole milliseconds and " ms)": the
// layout of the per-test elapsed-time line and of the summary's total-time line (no line end).
vaziduze::UTF16String TimeLine(const char16_t* inLabel,
                               const boost::posix_time::time_duration& inDuration);

// Appends TimeLine(inLabel, inDuration) and then inSuffix to ioText. The line is made before
// anything is appended, and the text grows at most once.
void AppendTimeLine(vaziduze::UTF16String& ioText, std::u16string_view inLabel,
                    const boost::posix_time::time_duration& inDuration,
                    std::u16string_view inSuffix = {});

} // namespace quorunittesting

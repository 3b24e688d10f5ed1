#include "DurationText.h"

#include <vaziduze/Conversions.h>

#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <boost/lexical_cast.hpp>

#include <string>

namespace quorunittesting {

static_assert(boost::posix_time::time_duration::ticks_per_second() == 1000000,
              "durations are counted in microseconds");

vaziduze::UTF16String DurationText(const boost::posix_time::time_duration& inDuration) {
    const std::string narrow = boost::lexical_cast<std::string>(inDuration);
    return vaziduze::utility::UTF8to16(narrow.data(), narrow.size());
}

std::int64_t WholeMilliseconds(const boost::posix_time::time_duration& inDuration) {
    return static_cast<std::int64_t>(inDuration.ticks()) / 1000;
}

vaziduze::UTF16String TimeLine(const char16_t* inLabel,
                               const boost::posix_time::time_duration& inDuration) {
    const vaziduze::UTF16String duration = DurationText(inDuration);
    const vaziduze::UTF16String milliseconds =
        vaziduze::utility::NumberToString(WholeMilliseconds(inDuration));
    vaziduze::UTF16String line(inLabel);
    line += duration;
    line += u" clock ticks.   (";
    line += milliseconds;
    line += u" ms)";
    return line;
}

} // namespace quorunittesting

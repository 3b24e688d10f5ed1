#pragma once

#include <vaziduze/Strings.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>

namespace quorunittesting {

// The elapsed-time line of a log ("Elapsed Time: ", the duration, its milliseconds, CR LF),
// kept for the last duration it was made for. Trivial tests mostly take the same few
// microseconds, so a run shows the same line again and again; one memo per runner (bench/
// README.md, row "elapsed-line memo").
class ElapsedLineMemo {
public:
    ElapsedLineMemo();
    ElapsedLineMemo(const ElapsedLineMemo&) = delete;
    ElapsedLineMemo& operator=(const ElapsedLineMemo&) = delete;
    ~ElapsedLineMemo();

    // Appends the line of inElapsed to ioText; the text grows at most once and is unchanged
    // when that fails.
    void Append(vaziduze::UTF16String& ioText, const boost::posix_time::time_duration& inElapsed);

private:
    vaziduze::UTF16String line; // the line of lastTicks; empty while none was made
    std::int64_t lastTicks = 0;
};

} // namespace quorunittesting

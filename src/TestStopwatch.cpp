#include "TestStopwatch.h"

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <chrono>

namespace quorunittesting {

TestStopwatch::TestStopwatch(TestLog& inLog) : log(inLog) {
    log.SetStart(Now());
}

TestStopwatch::~TestStopwatch() {
    if (running) {
        try {
            Stop();
        } catch (...) {
            // An exception is already leaving the stopwatch's scope; it takes precedence.
        }
    }
}

void TestStopwatch::Stop() {
    running = false;
    log.RecordElapsed(Now() - log.Start());
}

boost::posix_time::ptime TestStopwatch::Now() {
    // The system's wall clock in whole microseconds, as microsec_clock::universal_time gives it,
    // but counted on from the epoch instead of split into a calendar date and a time of day and
    // joined again: the same instant at a fraction of the cost.
    static const boost::posix_time::ptime epoch = boost::posix_time::from_time_t(0);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return epoch + boost::posix_time::microseconds(sinceEpoch.count());
}

} // namespace quorunittesting

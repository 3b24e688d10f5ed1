#include "TestStopwatch.h"

#include <boost/date_time/posix_time/posix_time.hpp>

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
    return boost::posix_time::microsec_clock::universal_time();
}

} // namespace quorunittesting

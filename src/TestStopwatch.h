#pragma once

#include "TestLog.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace quorunittesting {

// A scoped timer of one test body: it stores the start time in its log when it is made and, when
// it is stopped, the elapsed time and the elapsed-time line. Stop it explicitly where errors of
// the stop should reach the caller; a stopwatch that is still running when its scope ends (an
// exception leaving it) stops itself.
class TestStopwatch {
public:
    explicit TestStopwatch(TestLog& inLog);
    TestStopwatch(const TestStopwatch&) = delete;
    TestStopwatch& operator=(const TestStopwatch&) = delete;
    ~TestStopwatch();

    void Stop();

    // The wall clock in UTC, in microseconds.
    static boost::posix_time::ptime Now();

private:
    TestLog& log;
    bool running = true;
};

} // namespace quorunittesting

/*
 * Checks that a TestStopwatch bound to a TestLog stores the start time when it is constructed, and
 * the elapsed time with one line of text when it stops, be it through Stop, the end of its scope
 * or an exception. The expected text is built from the time the log itself holds, so no test
 * depends on an exact duration.
 */
#include "TestStopwatch.h"

#include "DurationText.h"
#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestLog;
using quorunittesting::TestStopwatch;
using quorunittesting::TimeLine;
using testsupport::U;

// The header line followed by the elapsed-time line of the time stored in inLog.
vaziduze::UTF16String TimedLogText(const TestLog& inLog) {
    return U("Test: root.T\r\n") + TimeLine(u"Elapsed Time: ", inLog.Elapsed()) + U("\r\n");
}

TEST(TestStopwatch, StoresTheTimeOfItsScopeAndWritesOneLine) {
    TestLog log(U("root.T"));
    const pt::ptime before = TestStopwatch::Now();
    {
        TestStopwatch stopwatch(log);
        EXPECT_GE(log.Start(), before);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The bound lies 5 ms below the sleep, which leaves room for differences between the two
    // clocks.
    EXPECT_GE(log.Elapsed(), pt::milliseconds(15));
    EXPECT_EQ(log.Text(), TimedLogText(log));
}

TEST(TestStopwatch, StopsOnceWhenStoppedBeforeItsScopeEnds) {
    TestLog log(U("root.T"));
    {
        TestStopwatch stopwatch(log);
        stopwatch.Stop();
        EXPECT_EQ(log.Text(), TimedLogText(log));
    }
    // The destructor has run by now; a second stop would have added another elapsed-time line.
    EXPECT_EQ(log.Text(), TimedLogText(log));
}

TEST(TestStopwatch, StopsWhenAnExceptionLeavesItsScope) {
    TestLog log(U("root.T"));
    try {
        TestStopwatch stopwatch(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
        EXPECT_GE(log.Elapsed(), pt::milliseconds(15));
        EXPECT_EQ(log.Text(), TimedLogText(log));
    }
}

} // namespace

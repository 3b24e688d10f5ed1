#include "quorunittesting/TestContext.h"

#include "TraversalTestKit.h"
#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestContext;
using testsupport::FlushTrackingStream;
using testsupport::U;

class SummaryReport : public ::testing::Test {
protected:
    SummaryReport() { context.SetTraceOut(out); }

    vaziduze::UTF16String Report() {
        out.str(vaziduze::UTF16String());
        context.Summary();
        return out.str();
    }

    TestContext context;
    FlushTrackingStream out;
};

TEST_F(SummaryReport, ListsTheFailedTestsInTheirOrder) {
    context.AddPassedTest(U("root.Math.Add"));
    context.AddFailedTest(U("root.Math.Div"));
    context.AddPassedTest(U("root.Math.Mul"));
    context.AddFailedTest(U("root.Strings.Cat"));
    context.AddPassedTest(U("root.Ping"));
    context.AddDuration(pt::seconds(1));
    context.AddDuration(pt::milliseconds(500));

    EXPECT_EQ(Report(), U("Total Test Time: 00:00:01.500000 clock ticks.   (1500 ms)\r\n"
                          "\r\n"
                          "Test Summary:\r\n"
                          "    5 test(s) were run.\r\n"
                          "    2 test(s) failed.\r\n"
                          "    Failed tests:\r\n"
                          "        root.Math.Div\r\n"
                          "        root.Strings.Cat\r\n"));
    EXPECT_EQ(out.FlushPoints(), out.LineEnds());
}

TEST_F(SummaryReport, EndsAfterTheCountsWithoutFailures) {
    EXPECT_EQ(Report(), U("Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n"
                          "\r\n"
                          "Test Summary:\r\n"
                          "    0 test(s) were run.\r\n"
                          "    0 test(s) failed.\r\n"));
    EXPECT_EQ(out.FlushPoints(), out.LineEnds());

    context.AddPassedTest(U("root.A"));
    context.AddPassedTest(U("root.A"));
    EXPECT_EQ(Report(), U("Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n"
                          "\r\n"
                          "Test Summary:\r\n"
                          "    2 test(s) were run.\r\n"
                          "    0 test(s) failed.\r\n"));
}

TEST_F(SummaryReport, CountsAndListsAFailureRecordedTwice) {
    context.AddFailedTest(U("root.Dup"));
    context.AddFailedTest(U("root.Dup"));
    const vaziduze::UTF16String expected = U("Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n"
                                             "\r\n"
                                             "Test Summary:\r\n"
                                             "    2 test(s) were run.\r\n"
                                             "    2 test(s) failed.\r\n"
                                             "    Failed tests:\r\n"
                                             "        root.Dup\r\n"
                                             "        root.Dup\r\n");
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(Report(), expected) << "a second report without a reset is the same";
    EXPECT_EQ(context.FailedTests().size(), 2u);
}

TEST_F(SummaryReport, TruncatesTheTotalToWholeMilliseconds) {
    const std::pair<pt::time_duration, const char*> cases[] = {
        {pt::microseconds(999), "Total Test Time: 00:00:00.000999 clock ticks.   (0 ms)"},
        {pt::microseconds(1999), "Total Test Time: 00:00:00.001999 clock ticks.   (1 ms)"},
    };
    for (const auto& entry : cases) {
        context.Reset();
        context.AddDuration(entry.first);
        EXPECT_EQ(testsupport::SplitLines(Report()).front(), entry.second);
    }
}

} // namespace

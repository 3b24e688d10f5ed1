/*
 * Checks the summary a TestContext writes, comparing whole reports with golden files and the total
 * time with literal lines. Each test records results and durations in the fixture's context and
 * then asks for a report, which goes to the fixture's stream and leaves the records as they were.
 */
#include "quorunittesting/TestContext.h"

#include "GoldenFile.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestContext;
using testsupport::FlushTrackingStream;
using testsupport::GoldenMask;
using testsupport::MatchesGolden;
using testsupport::U;

class SummaryReport : public ::testing::Test {
protected:
    // The body runs after both members are constructed, so out already exists although it is
    // declared after context.
    SummaryReport() { context.SetTraceOut(out); }

    vaziduze::UTF16String Report() {
        // Empties the stream first, so a test that asks for several reports gets each one alone.
        out.str(vaziduze::UTF16String());
        context.Summary();
        return out.str();
    }

    // The report matches tests/golden/unit/summary-inName.txt; its times are set by the test,
    // so nothing is masked.
    ::testing::AssertionResult ReportMatches(const std::string& inName) {
        return MatchesGolden("unit/summary-" + inName + ".txt", testsupport::Narrow(Report()),
                             GoldenMask::None);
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

    EXPECT_TRUE(ReportMatches("failed-tests-in-order"));
    // Equal positions mean that the stream is flushed at each line end and nowhere else.
    EXPECT_EQ(out.FlushPoints(), out.LineEnds());
}

TEST_F(SummaryReport, EndsAfterTheCountsWithoutFailures) {
    EXPECT_TRUE(ReportMatches("nothing-run"));
    EXPECT_EQ(out.FlushPoints(), out.LineEnds());

    context.AddPassedTest(U("root.A"));
    // The same path again counts as a second pass; results are not merged by path.
    context.AddPassedTest(U("root.A"));
    EXPECT_TRUE(ReportMatches("two-passed"));
}

TEST_F(SummaryReport, CountsAndListsAFailureRecordedTwice) {
    context.AddFailedTest(U("root.Dup"));
    context.AddFailedTest(U("root.Dup"));
    EXPECT_TRUE(ReportMatches("failure-recorded-twice"));
    EXPECT_TRUE(ReportMatches("failure-recorded-twice"))
        << "a second report without a reset is the same";
    EXPECT_EQ(context.FailedTests().size(), 2u);
}

TEST_F(SummaryReport, TruncatesTheTotalToWholeMilliseconds) {
    // The division drops the remainder: 1999 microseconds give 1 ms, where rounding would give 2.
    // The text before it keeps the full microseconds.
    const std::pair<pt::time_duration, const char*> cases[] = {
        {pt::microseconds(999), "Total Test Time: 00:00:00.000999 clock ticks.   (0 ms)"},
        {pt::microseconds(1999), "Total Test Time: 00:00:00.001999 clock ticks.   (1 ms)"},
    };
    for (const auto& entry : cases) {
        // Without the reset the second total would be 999 + 1999 = 2998 microseconds. The trace
        // stream survives the reset, so Report still works.
        context.Reset();
        context.AddDuration(entry.first);
        EXPECT_EQ(testsupport::SplitLines(Report()).front(), entry.second);
    }
}

} // namespace

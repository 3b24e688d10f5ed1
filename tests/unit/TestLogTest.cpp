#include "TestLog.h"

#include "Utf16.h"

#include <vaziduze/Streams.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestError;
using quorunittesting::TestFailure;
using quorunittesting::TestLog;
using testsupport::SplitLines;
using testsupport::U;
using vaziduze::UTF16String;

TEST(TestLog, StartsEmptyOrWithTheHeaderLine) {
    const TestLog empty;
    EXPECT_TRUE(empty.Text().empty());
    EXPECT_TRUE(testsupport::Copied(empty.PathView()).empty());
    EXPECT_TRUE(empty.Start().is_not_a_date_time());
    EXPECT_EQ(empty.Elapsed(), pt::time_duration());

    const TestLog log(U("root.Math.Add"));
    EXPECT_EQ(testsupport::Copied(log.PathView()), U("root.Math.Add"));
    EXPECT_EQ(log.Text(), U("Test: root.Math.Add\r\n"));
    EXPECT_TRUE(log.Start().is_not_a_date_time());
    EXPECT_EQ(log.Elapsed(), pt::time_duration());
}

TEST(TestLog, WritesEveryOutcomeAsALine) {
    TestLog log(U("root.T"));
    log.Write(TestFailure(U("expected 2; file: a.cpp; line: 7; function: f")));
    log.Write(TestError(U("a note that is not shown")));
    log.Write(U("Unknown Error!"));
    EXPECT_EQ(
        SplitLines(log.Text()),
        (std::vector<std::string>{"Test: root.T", "expected 2; file: a.cpp; line: 7; function: f",
                                  "class TestError!", "Unknown Error!"}));
}

TEST(TestLog, AFailureTextEndsAtItsFirstNul) {
    UTF16String message = U("before");
    message += u'\0';
    message += U("after");
    TestLog log(U("root.T"));
    log.Write(TestFailure(message));
    EXPECT_EQ(log.Text(), U("Test: root.T\r\nbefore\r\n"));
}

TEST(TestLog, StreamsItsTextWithoutALineEnd) {
    TestLog log(U("root.T"));
    log.Write(U("boom"));
    vaziduze::oUTF16StringStream out;
    out << U("<") << log << U(">");
    EXPECT_EQ(out.str(), U("<Test: root.T\r\nboom\r\n>"));
}

struct ElapsedCase {
    pt::time_duration elapsed;
    const char* line;
};

TEST(TestLog, RecordsTheElapsedTimeLine) {
    const ElapsedCase cases[] = {
        {pt::time_duration(), "Elapsed Time: 00:00:00 clock ticks.   (0 ms)"},
        {pt::microseconds(15), "Elapsed Time: 00:00:00.000015 clock ticks.   (0 ms)"},
        {pt::microseconds(999), "Elapsed Time: 00:00:00.000999 clock ticks.   (0 ms)"},
        {pt::microseconds(1000), "Elapsed Time: 00:00:00.001000 clock ticks.   (1 ms)"},
        {pt::microseconds(1234567), "Elapsed Time: 00:00:01.234567 clock ticks.   (1234 ms)"},
        {pt::seconds(2), "Elapsed Time: 00:00:02 clock ticks.   (2000 ms)"},
        {pt::hours(1) + pt::minutes(2) + pt::milliseconds(3500),
         "Elapsed Time: 01:02:03.500000 clock ticks.   (3723500 ms)"},
        {pt::hours(26), "Elapsed Time: 26:00:00 clock ticks.   (93600000 ms)"},
        {pt::microseconds(-5000), "Elapsed Time: -00:00:00.005000 clock ticks.   (-5 ms)"},
        {pt::microseconds(-999), "Elapsed Time: -00:00:00.000999 clock ticks.   (0 ms)"},
    };
    for (const ElapsedCase& entry : cases) {
        TestLog log(U("root.T"));
        log.RecordElapsed(entry.elapsed);
        EXPECT_EQ(log.Elapsed(), entry.elapsed);
        EXPECT_EQ(log.Text(), U("Test: root.T\r\n") + U(entry.line) + U("\r\n"));
    }
}

TEST(TestLog, RecordsSpecialDurationsWithoutFailing) {
    const pt::time_duration specials[] = {pt::time_duration(pt::not_a_date_time),
                                          pt::time_duration(pt::pos_infin),
                                          pt::time_duration(pt::neg_infin)};
    const char* texts[] = {"not-a-date-time", "+infinity", "-infinity"};
    for (std::size_t index = 0; index < 3; ++index) {
        TestLog log(U("root.T"));
        log.RecordElapsed(specials[index]);
        const std::vector<std::string> lines = SplitLines(log.Text());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(
            lines[1].rfind(std::string("Elapsed Time: ") + texts[index] + " clock ticks.   (", 0),
            0u)
            << lines[1];
    }
}

} // namespace

#include "TestLogTable.h"

#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestFailure;
using quorunittesting::TestLog;
using quorunittesting::TestLogTable;
using testsupport::U;

TEST(TestLogTable, GivesAFreshLogForEveryPath) {
    TestLogTable logs;
    TestLog& add = logs.LogFor(U("root.Math.Add"));
    EXPECT_EQ(add.Text(), U("Test: root.Math.Add\r\n"));
    EXPECT_EQ(testsupport::Copied(add.PathView()), U("root.Math.Add"));

    for (int index = 0; index < 100; ++index) {
        logs.LogFor(U("root.Other") + U(std::to_string(index).c_str()));
    }
    EXPECT_EQ(&logs.LogFor(U("root.Math.Add")), &add);
    EXPECT_EQ(logs.Size(), 101u);
}

TEST(TestLogTable, RenewsTheLogOfARepeatedPath) {
    TestLogTable logs;
    TestLog& first = logs.LogFor(U("root.Dup"));
    first.SetStart(pt::ptime(pt::min_date_time));
    first.RecordElapsed(pt::seconds(3));
    first.Write(TestFailure(U("first failure")));

    TestLog& second = logs.LogFor(U("root.Dup"));
    EXPECT_EQ(second.Text(), U("Test: root.Dup\r\n"));
    EXPECT_EQ(testsupport::Copied(second.PathView()), U("root.Dup"));
    EXPECT_TRUE(second.Start().is_not_a_date_time());
    EXPECT_EQ(second.Elapsed(), pt::time_duration());
    EXPECT_EQ(logs.Size(), 1u);
}

} // namespace

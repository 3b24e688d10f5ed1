/*
 * Checks that a table of logs returns one log per path, keeps it at the same address while others
 * are added, and resets it when its path is asked for again. The tests hold on to references and
 * pointers from earlier calls and compare them with later results, so they depend on logs not
 * moving as the table grows.
 */
#include "TestLogTable.h"

#include "LogPath.h"
#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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
    EXPECT_EQ(LogPath(add), U("root.Math.Add"));

    // A hundred more paths make the table grow. The address must not change, and 1 + 100 logs give
    // the size 101.
    for (int index = 0; index < 100; ++index) {
        logs.LogFor(U("root.Other") + U(std::to_string(index).c_str()));
    }
    EXPECT_EQ(&logs.LogFor(U("root.Math.Add")), &add);
    EXPECT_EQ(logs.Size(), 101u);
}

TEST(TestLogTable, RenewsTheLogOfARepeatedPath) {
    TestLogTable logs;
    TestLog& first = logs.LogFor(U("root.Dup"));
    // Fills the start, the elapsed time and the text, so that each has something to lose in the
    // renewal.
    first.SetStart(pt::ptime(pt::min_date_time));
    first.RecordElapsed(pt::seconds(3));
    first.Write(TestFailure(U("first failure")));

    // Asking again has a side effect: the log is cleared back to its header line, although the
    // table gains no entry.
    TestLog& second = logs.LogFor(U("root.Dup"));
    EXPECT_EQ(second.Text(), U("Test: root.Dup\r\n"));
    EXPECT_EQ(LogPath(second), U("root.Dup"));
    EXPECT_TRUE(second.Start().is_not_a_date_time());
    EXPECT_EQ(second.Elapsed(), pt::time_duration());
    EXPECT_EQ(logs.Size(), 1u);
}

} // namespace

namespace {

// Paths kept one byte a unit and two bytes a unit are found alike, in order and out of it.
TEST(TestLogTable, FindsPathsOfEveryKindOfUnit) {
    // Ω lies beyond Latin-1 and é within it, so both kinds of storage are mixed. The order breaks
    // at the third path, because é is U+00E9 and Ω is U+03A9.
    const char* const paths[] = {"root.b", "root.Ω", "root.é", "root.a", "root.Ωa", "root.éa"};
    TestLogTable logs;
    std::vector<TestLog*> found;
    for (const char* path : paths) {
        found.push_back(&logs.LogFor(U(path)));
        EXPECT_EQ(LogPath(*found.back()), U(path));
    }
    for (std::size_t index = 0; index < std::size(paths); ++index) {
        EXPECT_EQ(&logs.LogFor(U(paths[index])), found[index]) << paths[index];
    }
    EXPECT_EQ(logs.Size(), std::size(paths));
}

} // namespace

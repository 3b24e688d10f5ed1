#include "DurationText.h"

#include "Utf16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::DurationText;
using quorunittesting::WholeMilliseconds;
using testsupport::U;

struct DurationCase {
    pt::time_duration duration;
    const char* text;
    std::int64_t milliseconds;
};

// The everyday layouts are checked through the elapsed-time line (TestLog); these are the ends.
// A negative duration (the wall clock set back under a test) shows its magnitude without a
// sign; its milliseconds keep the sign.
TEST(DurationText, ShowsTheMagnitudeOfANegativeDurationAndLargeHoursAndSpecialValues) {
    const DurationCase cases[] = {
        {pt::microseconds(-5000), "00:00:00.005000", -5},
        {pt::microseconds(-1999), "00:00:00.001999", -1},
        {pt::microseconds(-1), "00:00:00.000001", 0},
        {pt::seconds(-2), "00:00:02", -2000},
        {pt::hours(-26), "26:00:00", -93600000},
        {pt::hours(123456) + pt::microseconds(1), "123456:00:00.000001", 444441600000},
    };
    for (const DurationCase& entry : cases) {
        EXPECT_EQ(DurationText(entry.duration), U(entry.text));
        EXPECT_EQ(WholeMilliseconds(entry.duration), entry.milliseconds) << entry.text;
    }
    EXPECT_EQ(DurationText(pt::time_duration(pt::not_a_date_time)), U("not-a-date-time"));
    EXPECT_EQ(DurationText(pt::time_duration(pt::pos_infin)), U("+infinity"));
    EXPECT_EQ(DurationText(pt::time_duration(pt::neg_infin)), U("-infinity"));
}

} // namespace

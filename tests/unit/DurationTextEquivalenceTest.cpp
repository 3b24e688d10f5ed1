// The duration text is made digit by digit; Boost's own stream output of a duration, through
// boost::lexical_cast, is the reference it must match unit for unit, but for the sign of a
// negative duration, which the text leaves out.

#include "DurationText.h"

#include <vaziduze/Conversions.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace pt = boost::posix_time;

using vaziduze::UTF16String;

// A minus goes only from an ordinary negative duration: -5000 microseconds read "-00:00:00.005000"
// in Boost and "00:00:00.005000" here. Special values are left whole, since the minus of
// "-infinity" is part of the word.
UTF16String ReferenceText(const pt::time_duration& inDuration) {
    std::string narrow = boost::lexical_cast<std::string>(inDuration);
    if (!inDuration.is_special() && inDuration.is_negative()) {
        // Guards the erase below, which would otherwise eat a digit if Boost's text had no sign.
        EXPECT_EQ(narrow.front(), '-');
        narrow.erase(0, 1);
    }
    return vaziduze::utility::UTF8to16(narrow.data(), narrow.size());
}

// The milliseconds come from the signed tick count and integer division cuts toward zero, so -1999
// microseconds show "00:00:00.001999" next to "-1 ms".
UTF16String ReferenceTimeLine(const pt::time_duration& inDuration) {
    return u"Elapsed Time: " + ReferenceText(inDuration) + u" clock ticks.   (" +
           vaziduze::utility::NumberToString(inDuration.ticks() / 1000) + u" ms)";
}

std::string Printable(const UTF16String& inText) {
    const vaziduze::UTF8String narrow = vaziduze::utility::UTF16to8(inText);
    return std::string(narrow.data(), narrow.size());
}

// Holds the three ways of making the text against the same reference: the bare duration, the whole
// line, and the line appended to a string.
void ExpectSameAsReference(const pt::time_duration& inDuration) {
    const UTF16String expected = ReferenceText(inDuration);
    EXPECT_EQ(quorunittesting::DurationText(inDuration), expected) << Printable(expected);
    EXPECT_EQ(quorunittesting::TimeLine(u"Elapsed Time: ", inDuration),
              ReferenceTimeLine(inDuration))
        << Printable(expected);
    // The leading "x" shows that appending keeps what the string already holds.
    UTF16String appended = u"x";
    quorunittesting::AppendTimeLine(appended, u"Elapsed Time: ", inDuration, u"\r\n");
    EXPECT_EQ(appended, u"x" + ReferenceTimeLine(inDuration) + u"\r\n") << Printable(expected);
}

TEST(DurationTextEquivalence, MatchesBoostOnTheTableOfDurations) {
    struct Case {
        pt::time_duration duration;
        const char* text; // Boost's text, spelled out so that a change of Boost shows here too
    };
    // Boost keeps the ends of the 64-bit tick range for its special values: the maximum is
    // +infinity, one below it not-a-date-time, and the minimum -infinity. The ordinary durations
    // therefore end at the maximum less 2 and the minimum plus 1.
    const std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() - 2;
    const std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min() + 1;
    // The fraction has six digits or is absent: 1000 microseconds give ".001000", two whole
    // seconds give none. Hours are padded to two digits and grow past 24 instead of turning into
    // days.
    const Case cases[] = {
        {pt::time_duration(), "00:00:00"},
        {pt::microseconds(1), "00:00:00.000001"},
        {pt::microseconds(15), "00:00:00.000015"},
        {pt::microseconds(999), "00:00:00.000999"},
        {pt::microseconds(1000), "00:00:00.001000"},
        {pt::microseconds(999999), "00:00:00.999999"},
        {pt::seconds(2), "00:00:02"},
        {pt::microseconds(1234567), "00:00:01.234567"},
        {pt::hours(1) + pt::minutes(2) + pt::milliseconds(3500), "01:02:03.500000"},
        {pt::hours(23) + pt::minutes(59) + pt::microseconds(59999999), "23:59:59.999999"},
        {pt::hours(24), "24:00:00"},
        {pt::hours(26), "26:00:00"},
        {pt::hours(26) + pt::minutes(3) + pt::seconds(4) + pt::microseconds(5), "26:03:04.000005"},
        {pt::hours(123456) + pt::microseconds(1), "123456:00:00.000001"},
        {pt::microseconds(kLargest), "2562047788:00:54.775805"},
        {pt::microseconds(-1), "00:00:00.000001"},
        {pt::microseconds(-5000), "00:00:00.005000"},
        {pt::seconds(-1), "00:00:01"},
        {pt::hours(-26), "26:00:00"},
        {pt::hours(-26) - pt::microseconds(1), "26:00:00.000001"},
        {pt::microseconds(kSmallest), "2562047788:00:54.775807"},
        {pt::time_duration(pt::not_a_date_time), "not-a-date-time"},
        {pt::time_duration(pt::pos_infin), "+infinity"},
        {pt::time_duration(pt::neg_infin), "-infinity"},
    };
    for (const Case& entry : cases) {
        // The reference is checked first, so that a failure here points to Boost's text and not to
        // DurationText.
        EXPECT_EQ(ReferenceText(entry.duration), vaziduze::utility::AsciiToUTF16(entry.text))
            << entry.text;
        ExpectSameAsReference(entry.duration);
    }
}

// Every digit position near every power of ten, on both sides of zero.
TEST(DurationTextEquivalence, MatchesBoostAroundEveryPowerOfTen) {
    // 10^18 is the last power of ten that fits a signed 64-bit integer, so the multiplication
    // below cannot overflow.
    for (int exponent = 0; exponent <= 18; ++exponent) {
        std::int64_t power = 1;
        for (int step = 0; step < exponent; ++step) {
            power *= 10;
        }
        // For exponent 6 these are 999999, 1000000 and 1000001 microseconds: a full fraction, no
        // fraction, and a fraction of leading zeros.
        for (const std::int64_t offset : {-1, 0, 1}) {
            ExpectSameAsReference(pt::microseconds(power + offset));
            ExpectSameAsReference(pt::microseconds(-(power + offset)));
        }
    }
}

// The results of subtracting and adding special values, as the stopwatch and the total meet
// them.
TEST(DurationTextEquivalence, MatchesBoostOnDerivedSpecialValues) {
    // The clock's value does not show in the results: a default ptime is not-a-date-time and makes
    // the difference so too, an infinite time less an ordinary one stays infinite, and the two
    // infinities added give not-a-date-time.
    const pt::ptime now = pt::microsec_clock::universal_time();
    const std::vector<pt::time_duration> durations = {
        now - pt::ptime(),
        pt::ptime(pt::pos_infin) - now,
        pt::ptime(pt::neg_infin) - now,
        pt::time_duration(pt::pos_infin) + pt::time_duration(pt::neg_infin),
        pt::time_duration(pt::pos_infin) + pt::seconds(1),
    };
    for (const pt::time_duration& duration : durations) {
        ExpectSameAsReference(duration);
    }
}

} // namespace

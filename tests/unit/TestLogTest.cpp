/*
 * Checks the text a log gives back for the lines and times recorded in it. A log starts empty or
 * with a header line for its path, and failures, errors, plain texts and elapsed times then add
 * lines in the order of the calls. The text can be read whole, streamed, or appended to a string,
 * with or without a memo that is kept from log to log, and these ways must agree. The last test
 * checks that memo by itself against the function that formats a time line.
 */
#include "TestLog.h"

#include "DurationText.h"
#include "ElapsedLineMemo.h"

#include "LogPath.h"
#include "Utf16.h"

#include <vaziduze/Streams.h>

#include <boost/date_time/posix_time/posix_time.hpp>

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
    // Without a path there is no header line, and the start is not a date rather than some default
    // time.
    const TestLog empty;
    EXPECT_TRUE(empty.Text().empty());
    EXPECT_TRUE(LogPath(empty).empty());
    EXPECT_TRUE(empty.Start().is_not_a_date_time());
    EXPECT_EQ(empty.Elapsed(), pt::time_duration());

    const TestLog log(U("root.Math.Add"));
    EXPECT_EQ(LogPath(log), U("root.Math.Add"));
    EXPECT_EQ(log.Text(), U("Test: root.Math.Add\r\n"));
    EXPECT_TRUE(log.Start().is_not_a_date_time());
    EXPECT_EQ(log.Elapsed(), pt::time_duration());
}

TEST(TestLog, WritesEveryOutcomeAsALine) {
    TestLog log(U("root.T"));
    log.Write(TestFailure(U("expected 2; file: a.cpp; line: 7; function: f")));
    // The note stays out of the log: an error writes its fixed message.
    log.Write(TestError(U("a note that is not shown")));
    log.Write(U("Unknown Error!"));
    EXPECT_EQ(
        SplitLines(log.Text()),
        (std::vector<std::string>{"Test: root.T", "expected 2; file: a.cpp; line: 7; function: f",
                                  "class TestError!", "Unknown Error!"}));
}

TEST(TestLog, AFailureTextEndsAtItsFirstNul) {
    UTF16String message = U("before");
    // Added as a single unit, because a NUL inside a C string literal would end the text before U
    // saw the rest.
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
    // The closing mark follows the log's own last line end directly; streaming adds none.
    out << U("<") << log << U(">");
    EXPECT_EQ(out.str(), U("<Test: root.T\r\nboom\r\n>"));
}

struct ElapsedCase {
    pt::time_duration elapsed;
    const char* line;
};

TEST(TestLog, RecordsTheElapsedTimeLine) {
    // The fraction has six digits and is left out when it is zero. Milliseconds are cut toward
    // zero, not rounded: 1234567 microseconds give 1234, and 999 give 0. Hours do not turn into
    // days, so 26 hours print as 26:00:00 and 93600000 ms. In the sum, 3600 + 120 + 3.5 seconds
    // make 3723500 ms.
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
        {pt::microseconds(-5000), "Elapsed Time: 00:00:00.005000 clock ticks.   (-5 ms)"},
        {pt::microseconds(-999), "Elapsed Time: 00:00:00.000999 clock ticks.   (0 ms)"},
    };
    for (const ElapsedCase& entry : cases) {
        TestLog log(U("root.T"));
        log.RecordElapsed(entry.elapsed);
        EXPECT_EQ(log.Elapsed(), entry.elapsed);
        EXPECT_EQ(log.Text(), U("Test: root.T\r\n") + U(entry.line) + U("\r\n"));
    }
}

// Special values have no ordinary count of ticks, yet recording one must still add a single line
// that names it.
TEST(TestLog, RecordsSpecialDurationsWithoutFailing) {
    const pt::time_duration specials[] = {pt::time_duration(pt::not_a_date_time),
                                          pt::time_duration(pt::pos_infin),
                                          pt::time_duration(pt::neg_infin)};
    const char* texts[] = {"not-a-date-time", "+infinity", "-infinity"};
    for (std::size_t index = 0; index < 3; ++index) {
        TestLog log(U("root.T"));
        log.RecordElapsed(specials[index]);
        const std::vector<std::string> lines = SplitLines(log.Text());
        // Stops here if the line is missing, since the next check reads lines[1].
        ASSERT_EQ(lines.size(), 2u);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The number of milliseconds after it is left open.
        EXPECT_EQ(
            lines[1].rfind(std::string("Elapsed Time: ") + texts[index] + " clock ticks.   (", 0),
            0u)
            << lines[1];
    }
}

} // namespace

namespace {

// The lines keep the order in which they were written, the elapsed-time line included, since
// a log keeps the time and makes its line again when the text is asked for.
TEST(TestLog, KeepsTheElapsedTimeLineWhereItWasRecorded) {
    // One call on the log. A text takes precedence and its number is ignored; a null text records
    // the time.
    struct Step {
        const char* text; // a line written, or null: the elapsed time given next
        long microseconds;
    };
    struct OrderCase {
        const char* name;
        // Null and empty differ: null skips Renew and gives no header, while an empty path gives
        // the header "Test: " with nothing after it.
        const char* path; // null: a log made without one
        std::vector<Step> steps;
        const char* text;
    };
    // The rows put a time before, after and between written lines, so a log that added its time at
    // the end or kept only the latest one would fail. With two times, 1 and 2000000 microseconds,
    // both lines must appear, each in its own place.
    const OrderCase cases[] = {
        {"written before the time",
         "root.T",
         {{"boom", 0}, {nullptr, 15}},
         "Test: root.T\r\nboom\r\nElapsed Time: 00:00:00.000015 clock ticks.   (0 ms)\r\n"},
        {"written after the time",
         "root.T",
         {{nullptr, 15}, {"boom", 0}},
         "Test: root.T\r\nElapsed Time: 00:00:00.000015 clock ticks.   (0 ms)\r\nboom\r\n"},
        {"two times",
         "root.T",
         {{"a", 0}, {nullptr, 1}, {"b", 0}, {nullptr, 2000000}, {"c", 0}},
         "Test: root.T\r\na\r\nElapsed Time: 00:00:00.000001 clock ticks.   (0 ms)\r\nb\r\n"
         "Elapsed Time: 00:00:02 clock ticks.   (2000 ms)\r\nc\r\n"},
        {"no path",
         nullptr,
         {{"a", 0}, {nullptr, 0}},
         "a\r\nElapsed Time: 00:00:00 clock ticks.   (0 ms)\r\n"},
        // Paths kept one byte a unit (odd and even lengths) and two bytes a unit.
        {"a path of Latin-1 units",
         "root.Café",
         {{"ü", 0}, {nullptr, 0}},
         "Test: root.Café\r\nü\r\nElapsed Time: 00:00:00 clock ticks.   (0 ms)\r\n"},
        {"a path of even length", "root.Ab", {{"x", 0}}, "Test: root.Ab\r\nx\r\n"},
        {"a path beyond Latin-1",
         "root.Ωμέγα.😀",
         {{"€", 0}, {nullptr, 0}},
         "Test: root.Ωμέγα.😀\r\n€\r\nElapsed Time: 00:00:00 clock ticks.   (0 ms)\r\n"},
        {"an empty path", "", {}, "Test: \r\n"},
    };
    // One memo through the whole table, as a runner keeps one through a run.
    quorunittesting::ElapsedLineMemo memo;
    for (const OrderCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Starts without a path, and Renew then gives it one, as it does for a log that is used
        // again.
        TestLog log;
        if (entry.path != nullptr) {
            log.Renew(U(entry.path));
        }
        for (const Step& step : entry.steps) {
            if (step.text != nullptr) {
                log.Write(U(step.text));
            } else {
                log.RecordElapsed(pt::microseconds(step.microseconds));
            }
        }
        EXPECT_EQ(log.Text(), U(entry.text));
        // Reading the path back shows that it survives the lines written after it, in either width
        // of storage.
        EXPECT_EQ(LogPath(log), entry.path != nullptr ? U(entry.path) : UTF16String());
        // Starts with a mark, to show that the text is added behind what the string already holds.
        UTF16String appended = U("<");
        log.AppendText(appended);
        EXPECT_EQ(appended, U("<") + U(entry.text));
        UTF16String runners = U("<");
        // This form gets the path from the caller and the time line through the memo. The memo
        // still holds what earlier rows left in it, and the result must be the same as without it.
        log.AppendText(runners, entry.path != nullptr ? U(entry.path) : UTF16String(), memo);
        EXPECT_EQ(runners, U("<") + U(entry.text));
    }
}

// The memo gives the line of each duration, whatever came before: the same count of ticks, a
// different one, or a special value, which has none.
TEST(ElapsedLineMemo, GivesTheLineOfEachDurationInTurn) {
    // The order matters more than the values: 0 twice in a row repeats a count, 1 returns after a
    // special value, and the last 0 returns after different durations. A memo that kept a stale
    // line, or mistook a special value for a count, would fail at one of these.
    const pt::time_duration durations[] = {
        pt::microseconds(0),
        pt::microseconds(0),
        pt::microseconds(1),
        pt::time_duration(pt::not_a_date_time),
        pt::microseconds(1),
        pt::time_duration(pt::pos_infin),
        pt::time_duration(pt::neg_infin),
        pt::microseconds(-1),
        pt::hours(26),
        pt::microseconds(0),
    };
    quorunittesting::ElapsedLineMemo memo;
    for (const pt::time_duration& duration : durations) {
        UTF16String expected = U("<");
        // Formats the line afresh each time, so the expected text owes nothing to the memo.
        quorunittesting::AppendTimeLine(expected, u"Elapsed Time: ", duration, u"\r\n");
        // The mark shows that the memo appends and does not overwrite, also when it reuses a line.
        UTF16String line = U("<");
        memo.Append(line, duration);
        EXPECT_EQ(line, expected) << pt::to_simple_string(duration);
    }
}

} // namespace

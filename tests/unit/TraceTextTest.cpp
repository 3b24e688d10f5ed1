// The exported trace texts, exactly, and the proof that they are the texts a run writes: a run
// of passing, failing and stopping cases rebuilt from them, from what its observer was told, is
// the run's trace unit for unit.

#include "TraversalTestKit.h"
#include "Utf16.h"

#include "quorunittesting/RunObserver.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TraceText.h"

#include <vaziduze/Streams.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace pt = boost::posix_time;

using namespace quorunittesting;
using testsupport::ScriptedTest;
using testsupport::Suite;
using testsupport::U;

// The text is produced while the table is being built, so a row pairs a finished result with its
// literal; the name identifies the row in a failure message.
struct TextCase {
    const char* name;
    vaziduze::UTF16String text;
    const char16_t* expected;
};

TEST(TraceText, WritesEachTextExactly) {
    // The summary must list these paths in the given order, each in full with its "root." prefix.
    const std::vector<vaziduze::UTF16String> failed = {U("root.Math.Div"), U("root.Cat")};
    // A negative duration loses its sign in the clock part but keeps it in the milliseconds: -5000
    // microseconds give 00:00:00.005000 and (-5 ms). Milliseconds are whole, so 12 microseconds
    // show as 0 ms, and a zero fraction is left out, as in 00:00:02. A heading's underline has one
    // dash for each UTF-16 unit: the character outside the plane counts as two, which makes 15 + 2
    // + 2 = 19. The running line drops the "root." that the log keeps.
    const TextCase cases[] = {
        {"duration", DurationText(pt::microseconds(1234567)), u"00:00:01.234567"},
        {"negative duration", DurationText(pt::microseconds(-5000)), u"00:00:00.005000"},
        {"elapsed line", ElapsedTimeLineText(pt::microseconds(1000)),
         u"Elapsed Time: 00:00:00.001000 clock ticks.   (1 ms)\r\n"},
        {"negative elapsed line", ElapsedTimeLineText(pt::microseconds(-5000)),
         u"Elapsed Time: 00:00:00.005000 clock ticks.   (-5 ms)\r\n"},
        {"listing heading", ListHeadingText(U("")), u"Installed tests:\r\n----------------\r\n"},
        {"run heading", RunHeadingText(U("root.a")),
         u"Running tests (root.a):\r\n-----------------------\r\n"},
        {"run heading, outside the plane", RunHeadingText(u"\U0001F600"),
         u"Running tests (\U0001F600):\r\n-------------------\r\n"},
        {"running line", RunningLineText(u"root.Math.Add"), u"Running: Math.Add\r\n"},
        {"running line, top level", RunningLineText(u"root.Ping"), u"Running: Ping\r\n"},
        {"error line", OutcomeLineText(TestOutcomeKind::Error), u"class TestError!"},
        {"unknown line", OutcomeLineText(TestOutcomeKind::UnknownException), u"Unknown Error!"},
        {"no line of its own", OutcomeLineText(TestOutcomeKind::Failure), u""},
        {"passed log", TestLogText(u"root.Math.Add", pt::microseconds(12), u""),
         u"Test: root.Math.Add\r\nElapsed Time: 00:00:00.000012 clock ticks.   (0 ms)\r\n\r\n"},
        {"failed log", TestLogText(u"root.Math.Div", pt::seconds(2), u"Div by zero"),
         u"Test: root.Math.Div\r\nElapsed Time: 00:00:02 clock ticks.   (2000 ms)\r\n"
         u"Div by zero\r\n\r\n"},
        {"terminated", SequenceTerminatedText(), u"Test sequence terminated!\r\n"},
        {"summary", SummaryText(pt::milliseconds(1500), 5, failed),
         u"Total Test Time: 00:00:01.500000 clock ticks.   (1500 ms)\r\n\r\nTest Summary:\r\n"
         u"    5 test(s) were run.\r\n    2 test(s) failed.\r\n    Failed tests:\r\n"
         u"        root.Math.Div\r\n        root.Cat\r\n"},
        {"summary without failures", SummaryText(pt::time_duration(), 0, {}),
         u"Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n\r\nTest Summary:\r\n"
         u"    0 test(s) were run.\r\n    0 test(s) failed.\r\n"},
    };
    for (const TextCase& entry : cases) {
        EXPECT_EQ(entry.text, vaziduze::UTF16String(entry.expected)) << entry.name;
    }
}

TEST(TraceText, OutcomeKindsHaveTheirReportNames) {
    EXPECT_STREQ(OutcomeKindName(TestOutcomeKind::Passed), "Passed");
    EXPECT_STREQ(OutcomeKindName(TestOutcomeKind::Failure), "TestFailure");
    EXPECT_STREQ(OutcomeKindName(TestOutcomeKind::Error), "TestError");
    EXPECT_STREQ(OutcomeKindName(TestOutcomeKind::UnknownException), "UnknownException");
    EXPECT_STREQ(OutcomeKindName(TestOutcomeKind::Skipped), "Skipped");
    // The value 99 matches no enumerator, so this reaches the fallback and shows that such a value
    // still gets a name.
    EXPECT_STREQ(OutcomeKindName(static_cast<TestOutcomeKind>(99)), "Unknown");
}

// Rebuilds the trace of a run from the exported texts as the observer hears of each case.
class TraceRebuilder : public RunObserver {
public:
    void TestCaseStarted(std::u16string_view inQualifiedPath) override {
        trace += RunningLineText(inQualifiedPath);
    }
    // The order of the appends matters, since the trace is compared as one text: the log of the
    // case comes first, and the termination line follows it. A plain failure is listed as failed
    // but adds no termination line, because the run goes on after it.
    void TestCaseEnded(const TestCaseResult& inResult) override {
        const pt::time_duration elapsed = pt::microseconds(inResult.elapsedMicroseconds);
        trace += TestLogText(inResult.qualifiedPath, elapsed, inResult.text);
        total += elapsed;
        ++runCount;
        if (inResult.kind != TestOutcomeKind::Passed) {
            // Copies the path by pointer and length, so the list owns its strings and can be used
            // after the run, when the summary is built.
            failed.emplace_back(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
        }
        if (inResult.kind == TestOutcomeKind::Error ||
            inResult.kind == TestOutcomeKind::UnknownException) {
            trace += SequenceTerminatedText();
        }
    }

    vaziduze::UTF16String trace;
    pt::time_duration total;
    std::int64_t runCount = 0;
    std::vector<vaziduze::UTF16String> failed;
};

// Covers three endings in one run: Math.Add passes, Math.Div fails and lets the run go on, and
// Stops throws a TestError that ends it, so Never is not started.
TEST(TraceText, RebuildsTheTraceOfARun) {
    TestDriver* driver = TestDriver::Instance();
    driver->AddTest(Suite("Math", {new ScriptedTest("Add"), new ScriptedTest("Div", [](auto&) {
                                       throw TestFailure(U("Div by zero"));
                                   })}));
    driver->AddTest(new ScriptedTest("Stops", [](auto&) { throw TestError(); }));
    driver->AddTest(new ScriptedTest("Never"));
    vaziduze::oUTF16StringStream out;
    TraceRebuilder rebuilder;
    // The stream and the observer have to be in place before Run, because the trace is written and
    // the cases are reported while it runs.
    driver->Context().SetTraceOut(out);
    driver->Context().SetRunObserver(&rebuilder);
    driver->Run(U(""));
    TestDriver::Terminate();

    // The observer hears about cases only, so the heading, the blank line and the summary are put
    // around its text here. The summary uses the totals that the rebuilder gathered, so a wrong
    // sum or count shows up as a difference too.
    const vaziduze::UTF16String expected =
        RunHeadingText(U("")) + rebuilder.trace + u"\r\n" +
        SummaryText(rebuilder.total, rebuilder.runCount, rebuilder.failed);
    EXPECT_EQ(out.str(), expected);
    // Add, Div and Stops were run; the case that ended the run counts as well.
    EXPECT_EQ(rebuilder.runCount, 3);
}

} // namespace

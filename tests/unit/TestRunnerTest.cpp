/*
 * Runs small scripted trees through the test runner and compares its trace output, its visiting
 * order and the results kept in the context. The fixture's Run selects a path, walks the tree with
 * a recording runner and returns the written lines, with elapsed times replaced by a fixed marker
 * because they vary. Before replacing a time it checks that the two measures on the line agree.
 * Context and stream belong to the fixture, so several runs within one test add to the same
 * results and output unless the test resets them.
 */
#include "TestRunner.h"

#include "TraceMask.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include "quorunittesting/TestFailure.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pt = boost::posix_time;

using quorunittesting::TestContext;
using quorunittesting::TestError;
using quorunittesting::TestFailure;
using quorunittesting::TestRunner;
using quorunittesting::TestSuite;
using namespace testsupport;

using Strings = std::vector<std::string>;

const char* const kElapsed = "<elapsed>";

// The three basic outcomes. A failure is recorded and the run goes on, while an error is recorded
// and stops it.
const Body kPass = [](TestContext&) {};
const Body kFail = [](TestContext&) { throw TestFailure(U("Div by zero")); };
const Body kError = [](TestContext&) { throw TestError(); };

// Waits for at least the given time and possibly longer, so tests may rely only on a lower bound.
void Sleep(int inMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds));
}

// An elapsed-time line whose layout the trace mask accepted, as its two measures.
struct ElapsedTime {
    // Minus one marks a line that could not be read. It fails the check for a value of at least
    // zero in Run.
    std::int64_t microseconds = -1;
    std::int64_t milliseconds = -1;
};

// The mask replaces a correctly laid out time with "<time>", so a line with a wrong layout keeps
// its text and does not match.
bool IsElapsedLine(const std::string& inLine) {
    return testsupport::MaskTimes(inLine) == "Elapsed Time: <time>";
}

// "Elapsed Time: HH:MM:SS[.ffffff] clock ticks.   (N ms)", read once IsElapsedLine holds.
ElapsedTime ReadElapsed(const std::string& inLine) {
    long long hours = 0, minutes = 0, seconds = 0, fraction = 0, milliseconds = 0;
    // Skips the fixed prefix. A line shorter than the prefix would put the pointer past its end,
    // which is why IsElapsedLine must have accepted the line first.
    const char* text = inLine.c_str() + std::string("Elapsed Time: ").size();
    // The words "clock ticks." also hold a dot, so only a dot before " clock" means that a
    // fraction was printed.
    const bool hasFraction = inLine.find('.') < inLine.find(" clock");
    const int read = hasFraction ? std::sscanf(text, "%lld:%lld:%lld.%lld clock ticks.   (%lld ms)",
                                               &hours, &minutes, &seconds, &fraction, &milliseconds)
                                 : std::sscanf(text, "%lld:%lld:%lld clock ticks.   (%lld ms)",
                                               &hours, &minutes, &seconds, &milliseconds);
    ElapsedTime elapsed;
    // sscanf returns how many fields it filled, and a smaller number means the line broke off or
    // differed. The result then keeps its -1 values.
    if (read == (hasFraction ? 5 : 4)) {
        // The fraction has six digits, so it can be added as microseconds without scaling. For
        // example, 00:00:01.250000 gives 1000000 + 250000 = 1250000, and the same line should show
        // 1250 ms.
        elapsed.microseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000000 + fraction;
        elapsed.milliseconds = milliseconds;
    }
    return elapsed;
}

class TestRunnerRun : public ::testing::Test {
protected:
    TestRunnerRun() {
        context.SetTraceOut(out);
        context.SetVerbose(true);
    }

    // Runs the tree with everything below inSelection selected and returns the lines written,
    // every well-formed elapsed-time line replaced by kElapsed.
    Strings Run(TestSuite& inRoot, const char* inSelection = "root") {
        context.Specify(U(inSelection));
        // A new runner for each call, while the context it reports to stays the same.
        Recording<TestRunner> runner(context);
        inRoot.Accept(runner);
        events = runner.events;
        // Takes everything in the stream, so a second Run in the same test also returns the lines
        // of the first.
        Strings lines = SplitLines(out.view());
        for (std::string& line : lines) {
            if (IsElapsedLine(line)) {
                const ElapsedTime elapsed = ReadElapsed(line);
                EXPECT_GE(elapsed.microseconds, 0) << line;
                // Milliseconds are cut off, not rounded: 2999 microseconds must be printed as 2
                // ms.
                EXPECT_EQ(elapsed.milliseconds, elapsed.microseconds / 1000) << line;
                // Changed only when the layout is right, so a malformed time stays in the result
                // and makes the comparison in the test fail.
                line = kElapsed;
            }
        }
        return lines;
    }

    Strings Passed() const { return Narrowed(context.PassedTests()); }
    Strings Failed() const { return Narrowed(context.FailedTests()); }

    static Strings Narrowed(const std::vector<vaziduze::UTF16String>& inPaths) {
        Strings narrowed;
        for (const vaziduze::UTF16String& path : inPaths) {
            narrowed.push_back(testsupport::Narrow(path));
        }
        return narrowed;
    }

    TestContext context;
    FlushTrackingStream out;
    Strings events;
};

TEST_F(TestRunnerRun, RunsAFailureAndStopsAtAnError) {
    // The tree takes these two over. The pointers are kept to ask afterwards how often each one
    // ran.
    auto* never = new ScriptedTest("Never");
    auto* close = new ScriptedTest("Close");
    const auto root = Root({
        Suite("Math", {new ScriptedTest("Add", kPass), new ScriptedTest("Div", kFail)}),
        Suite("Net", {new ScriptedTest("Open", kError), close}),
        Suite("Later", {never}),
    });

    // The "Running:" line leaves out the root, while the "Test:" line gives the full path. After
    // the error only the closing line follows, with no announcement for Close or Later.
    EXPECT_EQ(Run(*root), (Strings{"Running: Math.Add", "Test: root.Math.Add", kElapsed, "",
                                   "Running: Math.Div", "Test: root.Math.Div", kElapsed,
                                   "Div by zero", "", "Running: Net.Open", "Test: root.Net.Open",
                                   kElapsed, "class TestError!", "", "Test sequence terminated!"}));
    // Net and root are still left after the stop, so enters and leaves stay paired. Later is not
    // even entered.
    EXPECT_EQ(events, (Strings{"enter root", "enter Math", "visit Add", "visit Div", "leave Math",
                               "enter Net", "visit Open", "leave Net", "leave root"}));
    EXPECT_EQ(close->Runs() + never->Runs(), 0);
    EXPECT_EQ(Passed(), Strings{"root.Math.Add"});
    // Tests that ended in an error are listed together with those that failed.
    EXPECT_EQ(Failed(), (Strings{"root.Math.Div", "root.Net.Open"}));
    EXPECT_TRUE(context.ShouldStop());
}

TEST_F(TestRunnerRun, FlushesEveryLineAndTheAnnouncementBeforeTheBody) {
    bool announcedAndFlushed = false;
    const auto root = Root({new ScriptedTest("Check",
                                             [&](TestContext&) {
                                                 // Evaluated inside the running body, so it shows
                                                 // what a reader of the log would see if the test
                                                 // hung or crashed: its own announcement, complete
                                                 // and already flushed.
                                                 announcedAndFlushed =
                                                     out.IsFullyFlushed() &&
                                                     out.view() == U("Running: Check\r\n");
                                             }),
                            new ScriptedTest("Stop", kError)});
    Run(*root);
    EXPECT_TRUE(announcedAndFlushed);
    EXPECT_TRUE(out.IsFullyFlushed());
    const std::vector<std::size_t> ends = out.LineEnds();
    // A flush in the middle of a line would give a point that is not among the line ends.
    for (std::size_t point : out.FlushPoints()) {
        EXPECT_NE(std::find(ends.begin(), ends.end(), point), ends.end()) << point;
    }
}

// One row of the outcome table: the body to run and what the log, the result lists and the stop
// flag should show afterwards.
struct OutcomeCase {
    const char* name;
    Body body;
    const char* outcomeLine; // null: the log shows no outcome
    bool passes;
    bool stops;
};

TEST_F(TestRunnerRun, HandlesEveryKindOfOutcome) {
    // Exceptions of unknown type, standard ones included, count as errors and stop the run. In the
    // last row the body asks for a stop but returns normally, so the test passes and no outcome
    // line is written.
    const OutcomeCase cases[] = {
        {"returns", kPass, nullptr, true, false},
        {"fails", kFail, "Div by zero", false, false},
        {"errs", kError, "class TestError!", false, true},
        {"throws an integer", [](TestContext&) { throw 7; }, "Unknown Error!", false, true},
        {"throws a standard exception", [](TestContext&) { throw std::runtime_error("x"); },
         "Unknown Error!", false, true},
        {"stops and returns", [](TestContext& inContext) { inContext.Stop(); }, nullptr, true,
         true},
    };
    for (const OutcomeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Clears the results and the stop flag of the previous row. A flag left set would keep the
        // next tree from running at all.
        context.Reset();
        context.SetVerbose(true);
        // Empties the stream, because Run returns all it holds and would otherwise include the
        // lines of earlier rows.
        out.str(vaziduze::UTF16String());
        auto* after = new ScriptedTest("After");
        const auto root = Root({new ScriptedTest("T", entry.body), after});

        Strings expected{"Running: T", "Test: root.T", kElapsed};
        if (entry.outcomeLine != nullptr) {
            expected.push_back(entry.outcomeLine);
        }
        // The empty line closes a test's log whether or not there was an outcome line.
        expected.push_back("");
        if (entry.stops) {
            expected.push_back("Test sequence terminated!");
        } else {
            expected.insert(expected.end(), {"Running: After", "Test: root.After", kElapsed, ""});
        }
        EXPECT_EQ(Run(*root), expected);
        // Both lists start with the test, and the conditional below clears the one that does not
        // apply.
        Strings passed{"root.T"};
        Strings failed{"root.T"};
        (entry.passes ? failed : passed).clear();
        // After runs only when nothing stopped the sequence, and it always passes.
        if (!entry.stops) {
            passed.push_back("root.After");
        }
        EXPECT_EQ(Passed(), passed);
        EXPECT_EQ(Failed(), failed);
        EXPECT_EQ(context.ShouldStop(), entry.stops);
        EXPECT_EQ(after->Runs(), entry.stops ? 0 : 1);
    }
}

TEST_F(TestRunnerRun, EntersNothingBelowARootEnteredAfterAStop) {
    auto* test = new ScriptedTest("T");
    const auto root = Root({Suite("Math", {test})});
    context.Stop();
    // Not even the line about the terminated sequence appears, since no test ran in this
    // traversal.
    EXPECT_TRUE(Run(*root).empty());
    EXPECT_EQ(events, (Strings{"enter root", "leave root"}));
    EXPECT_EQ(test->Runs(), 0);
}

TEST_F(TestRunnerRun, WritesOnlyTheStopLineWhenNotVerbose) {
    context.SetVerbose(false);
    const auto passing = Root({Suite("Math", {new ScriptedTest("Add", kPass)})});
    EXPECT_TRUE(Run(*passing).empty());

    const auto failing = Root({new ScriptedTest("Div", kFail), new ScriptedTest("Open", kError)});
    // The first run wrote nothing, so the stream holds this single line even though Run returns
    // its whole content.
    EXPECT_EQ(Run(*failing), Strings{"Test sequence terminated!"});
    // The pass comes from the first tree, because the context was not reset between the two runs.
    // Without verbose output the results are still recorded in full.
    EXPECT_EQ(Passed(), Strings{"root.Math.Add"});
    EXPECT_EQ(Failed(), (Strings{"root.Div", "root.Open"}));
}

TEST_F(TestRunnerRun, LeavesUnselectedTestsAlone) {
    // Its body raises an error, so running it by mistake would stop the sequence before Math is
    // reached.
    auto* cat = new ScriptedTest("Cat", kError);
    const auto root = Root({Suite("Text", {cat}), Suite("Math", {new ScriptedTest("Add", kPass)})});
    // The selection is written in small letters and still matches the suite Math.
    EXPECT_EQ(Run(*root, "root.math"),
              (Strings{"Running: Math.Add", "Test: root.Math.Add", kElapsed, ""}));
    EXPECT_EQ(cat->Runs(), 0);
    EXPECT_EQ(Passed(), Strings{"root.Math.Add"});
    EXPECT_TRUE(Failed().empty());
    EXPECT_FALSE(context.ShouldStop());
}

TEST_F(TestRunnerRun, GivesEachRunOfARepeatedPathItsOwnLog) {
    const auto root = Root({new ScriptedTest("Dup", kFail), new ScriptedTest("Dup", kPass)});
    // The second log must not repeat "Div by zero" from the first, even though both tests have the
    // same path. That path then stands in both result lists.
    EXPECT_EQ(Run(*root), (Strings{"Running: Dup", "Test: root.Dup", kElapsed, "Div by zero", "",
                                   "Running: Dup", "Test: root.Dup", kElapsed, ""}));
    EXPECT_EQ(Passed(), Strings{"root.Dup"});
    EXPECT_EQ(Failed(), Strings{"root.Dup"});
}

// The three bodies end in a failure, a normal return and an error, so the time is shown to count
// for each of these outcomes. The error comes last because no test runs after it.
TEST_F(TestRunnerRun, AddsTheElapsedTimeOfEveryExecutedTest) {
    const auto root = Root({
        new ScriptedTest("Fails",
                         [](TestContext&) {
                             Sleep(6);
                             throw TestFailure(U("late"));
                         }),
        new ScriptedTest("Passes", [](TestContext&) { Sleep(3); }),
        new ScriptedTest("Errs",
                         [](TestContext&) {
                             Sleep(2);
                             throw TestError();
                         }),
    });
    Run(*root);
    std::int64_t printed = 0;
    int elapsedLines = 0;
    // Reads the stream again instead of using Run's result, where the times have already been
    // replaced by the marker.
    for (const std::string& line : SplitLines(out.view())) {
        if (IsElapsedLine(line)) {
            printed += ReadElapsed(line).microseconds;
            ++elapsedLines;
        }
    }
    EXPECT_EQ(elapsedLines, 3);
    // The total must equal the sum of the printed values to the microsecond, so both have to come
    // from the same measurement.
    EXPECT_EQ(context.TotalDuration(), pt::microseconds(printed));
    // The sleeps last at least 6 + 3 + 2 = 11 ms. There is no upper limit, because a busy machine
    // can stretch them.
    EXPECT_GE(context.TotalDuration(), pt::milliseconds(11));
}

} // namespace

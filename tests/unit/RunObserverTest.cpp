/*
 * Checks what a RunObserver is told while a tree of tests runs, and when. RunTree runs a small
 * scripted tree on its own context, and a RecordingObserver turns the calls into text, along with
 * what the trace held at that moment. The tests compare these records with the expected events and
 * with the trace itself: the order of call and log, the elapsed time, and that observing changes
 * nothing in the output. The last test goes through the shared driver instead, to see that an
 * exception from an observer does not leave it unusable.
 */
#include "TestRunner.h"

#include "TraceMask.h"
#include "TraceText.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include "quorunittesting/RunObserver.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorunittesting::RunObserver;
using quorunittesting::TestCaseResult;
using quorunittesting::TestContext;
using quorunittesting::TestError;
using quorunittesting::TestFailure;
using quorunittesting::TestOutcomeKind;
using quorunittesting::TestRunner;
using quorunittesting::TestSuite;
using testsupport::Body;
using testsupport::FlushTrackingStream;
using testsupport::Narrow;
using testsupport::Root;
using testsupport::ScriptedTest;
using testsupport::Suite;
using testsupport::U;

using Strings = std::vector<std::string>;

const char* KindName(TestOutcomeKind inKind) {
    switch (inKind) {
    case TestOutcomeKind::Passed:
        return "passed";
    case TestOutcomeKind::Failure:
        return "failure";
    case TestOutcomeKind::Error:
        return "error";
    case TestOutcomeKind::UnknownException:
        return "unknown exception";
    case TestOutcomeKind::Skipped:
        return "skipped";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return "?";
}

std::string Narrow(std::u16string_view inText) {
    return Narrow(vaziduze::UTF16String(inText.data(), inText.size()));
}

// Records every call as text, with what the trace held at the time of the call.
class RecordingObserver : public RunObserver {
public:
    // Only a reference to the stream is kept, so the stream must outlive the observer.
    explicit RecordingObserver(const FlushTrackingStream& inTrace) : trace(inTrace) {}

    void TestCaseStarted(std::u16string_view inQualifiedPath) override {
        // The path arrives as a view, so its text is copied into the event and does not depend on
        // how long the view stays valid.
        events.push_back("start " + Narrow(inQualifiedPath));
        tracesAtCall.push_back(Narrow(trace.view()));
        flushedAtStart.push_back(trace.IsFullyFlushed());
    }
    void TestCaseEnded(const TestCaseResult& inResult) override {
        // A result with text reads "end root.S.T failure [Div by zero]"; with an empty text the
        // brackets are left out.
        std::string event = "end " + Narrow(inResult.qualifiedPath) + " " + KindName(inResult.kind);
        if (!inResult.text.empty()) {
            event += " [" + Narrow(inResult.text) + "]";
        }
        events.push_back(event);
        tracesAtCall.push_back(Narrow(trace.view()));
        elapsed.push_back(inResult.elapsedMicroseconds);
    }

    // The events and tracesAtCall run in parallel, one entry for each call; flushedAtStart has an
    // entry for each start and elapsed one for each end.
    const FlushTrackingStream& trace;
    Strings events;
    Strings tracesAtCall;
    std::vector<bool> flushedAtStart;
    std::vector<std::int64_t> elapsed;
};

// Runs inRoot, everything below "root" selected, on a fresh verbose context writing to inOut.
void RunTree(TestSuite& inRoot, FlushTrackingStream& inOut, RunObserver* inObserver) {
    // A new context for each call, so that no observer, trace or selection carries over from one
    // run to the next.
    TestContext context;
    context.SetTraceOut(inOut);
    context.SetVerbose(true);
    context.SetRunObserver(inObserver);
    context.Specify(U("root"));
    TestRunner runner(context);
    inRoot.Accept(runner);
}

const Body kPass = [](TestContext&) {};

struct ObservedCase {
    const char* name;
    Body body;
    const char* endEvent; // of the test "root.S.T"
};

TEST(RunObserver, IsToldOfEveryTestCaseWithItsOutcome) {
    const ObservedCase cases[] = {
        {"returns", kPass, "end root.S.T passed"},
        {"fails", [](TestContext&) { throw TestFailure(U("Div by zero")); },
         "end root.S.T failure [Div by zero]"},
        // The text arrives as thrown, line breaks and all: no need to parse the trace.
        {"fails with a line break", [](TestContext&) { throw TestFailure(U("a\r\nTest: b")); },
         "end root.S.T failure [a\r\nTest: b]"},
        {"fails with an empty text", [](TestContext&) { throw TestFailure(U("")); },
         "end root.S.T failure"},
        {"errs", [](TestContext&) { throw TestError(); }, "end root.S.T error [class TestError!]"},
        {"throws a standard exception", [](TestContext&) { throw std::runtime_error("x"); },
         "end root.S.T unknown exception [Unknown Error!]"},
        {"throws an integer", [](TestContext&) { throw 7; },
         "end root.S.T unknown exception [Unknown Error!]"},
        {"stops and returns", [](TestContext& inContext) { inContext.Stop(); },
         "end root.S.T passed"},
    };
    for (const ObservedCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The test in question sits between two passing ones, at a different depth: Last shows
        // whether the run went on after it.
        const auto root =
            Root({new ScriptedTest("First"), Suite("S", {new ScriptedTest("T", entry.body)}),
                  new ScriptedTest("Last")});
        FlushTrackingStream out;
        RecordingObserver observer(out);
        RunTree(*root, out, &observer);

        Strings expected{"start root.First", "end root.First passed", "start root.S.T",
                         entry.endEvent};
        // Whether the run stopped is read from the trace and not from the table, so the observer's
        // account is held to the trace's: after a stop, Last must have neither a start nor an end.
        const bool stops = out.view().find(U("Test sequence terminated!")) != std::u16string::npos;
        if (!stops) {
            expected.insert(expected.end(), {"start root.Last", "end root.Last passed"});
        }
        EXPECT_EQ(observer.events, expected);
    }
}

TEST(RunObserver, StartsAfterTheFlushedAnnouncementAndEndsBeforeTheLog) {
    const auto root =
        Root({new ScriptedTest("A"),
              new ScriptedTest("B", [](TestContext&) { throw TestFailure(U("no")); })});
    FlushTrackingStream out;
    RecordingObserver observer(out);
    RunTree(*root, out, &observer);

    // The empty last element closes the elapsed-time line with a line end, so that "Running: B"
    // can follow directly.
    const std::string afterA =
        testsupport::JoinLines({"Running: A", "Test: root.A", "Elapsed Time: <time>", ""});
    // An ASSERT, because the lines below index the four entries: start and end of A, then start
    // and end of B.
    ASSERT_EQ(observer.tracesAtCall.size(), 4u);
    EXPECT_EQ(observer.tracesAtCall[0], "Running: A\r\n");
    // At the end of A the trace still holds the announcement alone; the log of A first shows at
    // the start of B.
    EXPECT_EQ(observer.tracesAtCall[1], "Running: A\r\n");
    EXPECT_EQ(testsupport::MaskTimes(observer.tracesAtCall[2]), afterA + "Running: B\r\n");
    // The failure of B has been reported to the observer by now, but its log is not yet in the
    // trace.
    EXPECT_EQ(testsupport::MaskTimes(observer.tracesAtCall[3]), afterA + "Running: B\r\n");
    // The announcement is flushed before the observer hears of the start, so it is already out if
    // the body never returns.
    EXPECT_EQ(observer.flushedAtStart, (std::vector<bool>{true, true}));
}

TEST(RunObserver, ElapsedTimeIsTheOneTheLogShows) {
    // The sleep makes the time differ from zero, so that two zeros cannot agree by chance; the
    // failure shows that the time is reported for a failed test too.
    const auto root = Root({new ScriptedTest("Slow", [](TestContext&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        throw TestFailure(U("late"));
    })});
    FlushTrackingStream out;
    RecordingObserver observer(out);
    RunTree(*root, out, &observer);

    std::smatch match;
    const std::string trace = Narrow(out.view());
    // Captures the seconds and the six digits of the fraction.
    ASSERT_TRUE(std::regex_search(trace, match,
                                  std::regex(R"(Elapsed Time: 00:00:(\d{2})\.(\d{6}) clock)")));
    ASSERT_EQ(observer.elapsed.size(), 1u);
    // A trace time of 00:00:00.003120 gives 0 * 1000000 + 3120, which must be exactly the
    // observer's number: both come from one measurement, not from two readings of the clock.
    EXPECT_EQ(observer.elapsed[0], std::stoll(match[1]) * 1000000 + std::stoll(match[2]));
    // The sleep lasts at least 3 ms, that is 3000 microseconds.
    EXPECT_GE(observer.elapsed[0], 3000);
}

TEST(RunObserver, LeavesTheTraceUnchanged) {
    // Each run gets a tree of its own, alike in shape, so nothing the first run leaves in its
    // tests can affect the second.
    const auto makeRoot = [] {
        return Root(
            {Suite("Math", {new ScriptedTest("Add"),
                            new ScriptedTest(
                                "Div", [](TestContext&) { throw TestFailure(U("Div by zero")); })}),
             new ScriptedTest("Stop", [](TestContext&) { throw TestError(); }),
             new ScriptedTest("Never")});
    };
    FlushTrackingStream unobserved;
    RunTree(*makeRoot(), unobserved, nullptr);
    FlushTrackingStream observed;
    RecordingObserver observer(observed);
    RunTree(*makeRoot(), observed, &observer);

    // The measured times differ from run to run, so they are masked before the comparison.
    EXPECT_EQ(testsupport::MaskTimes(Narrow(observed.view())),
              testsupport::MaskTimes(Narrow(unobserved.view())));
    // The text alone would not show an extra or missing flush, so the flush points are counted as
    // well.
    EXPECT_EQ(observed.FlushPoints().size(), unobserved.FlushPoints().size());
    // A start and an end for Add, Div and Stop; the error in Stop ends the sequence, so Never adds
    // none.
    EXPECT_EQ(observer.events.size(), 6u);
}

TEST(RunObserver, SurvivesResetAndCopies) {
    FlushTrackingStream out;
    RecordingObserver observer(out);
    TestContext context;
    context.SetRunObserver(&observer);
    // Reset leaves the observer in place, and a copy of the context carries the same pointer; only
    // setting null takes it away.
    context.Reset();
    EXPECT_EQ(context.Observer(), &observer);
    EXPECT_EQ(TestContext(context).Observer(), &observer);
    context.SetRunObserver(nullptr);
    EXPECT_EQ(context.Observer(), nullptr);
    EXPECT_EQ(TestContext().Observer(), nullptr);
}

// An observer that throws from one of its calls.
class ThrowingObserver : public RunObserver {
public:
    explicit ThrowingObserver(bool inOnStart) : onStart(inOnStart) {}
    void TestCaseStarted(std::u16string_view) override {
        if (onStart) {
            throw std::runtime_error("observer start");
        }
    }
    void TestCaseEnded(const TestCaseResult&) override {
        if (!onStart) {
            throw std::runtime_error("observer end");
        }
    }

private:
    // True throws when a case starts, false when it ends; the other call does nothing.
    bool onStart;
};

TEST(RunObserver, AnExceptionFromItReachesTheCallerOfRunAndTheDriverStaysUsable) {
    for (bool onStart : {true, false}) {
        SCOPED_TRACE(onStart ? "on start" : "on end");
        quorunittesting::TestDriver* driver = quorunittesting::TestDriver::Instance();
        driver->AddTest(new ScriptedTest("ObservedTest"));
        FlushTrackingStream out;
        ThrowingObserver observer(onStart);
        driver->Context().SetTraceOut(out);
        driver->Context().SetRunObserver(&observer);
        // An exception from the observer is not taken for a test's outcome, as one from a body
        // would be, but leaves Run.
        EXPECT_THROW(driver->Run(U("ObservedTest")), std::runtime_error);
        // The observer is taken off first, so the second run shows the state of the driver and not
        // another throw.
        driver->Context().SetRunObserver(nullptr);
        driver->Run(U("ObservedTest"));
        // The count is that of the second run alone; nothing is added from the run that was cut
        // short.
        EXPECT_EQ(driver->LastRunOutcome().runCount, 1);
        EXPECT_TRUE(driver->LastRunOutcome().completed);
        // Ends the round while the stream is still alive, and removes the test so that the next
        // round can add one of the same name.
        quorunittesting::TestDriver::Terminate();
    }
}

} // namespace

/*
 * Checks how a runner works with an executor that runs the test bodies in its place, by comparing
 * the text of whole traces. A TestRunner walks a scripted tree and hands a case to the executor
 * with its dotted path and a record to fill in, while the trace goes to a string stream. RunTree
 * does this for both tests; with a null executor the runner runs the bodies itself, which gives
 * the reference trace. Measured times vary from run to run, so they are masked before traces are
 * compared.
 */
#include "TestRunner.h"

#include "TraceMask.h"
#include "TraceText.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include "quorunittesting/CaseExecutor.h"
#include "quorunittesting/TestFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorunittesting::CaseExecutor;
using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestError;
using quorunittesting::TestFailure;
using quorunittesting::TestRunner;
using quorunittesting::TestSuite;
using testsupport::FlushTrackingStream;
using testsupport::Narrow;
using testsupport::Root;
using testsupport::ScriptedTest;
using testsupport::Suite;
using testsupport::U;

// Runs each body itself, as the runner would, and reports a time of its own for it.
class ReportingExecutor : public CaseExecutor {
public:
    void Execute(TestCaseBase& inCase, TestContext& inContext, std::u16string_view inPath,
                 quorunittesting::CaseExecution& ioExecution) override {
        paths.push_back(Narrow(vaziduze::UTF16String(inPath.data(), inPath.size())));
        // Set before the body runs: a body may throw, as Div does, and the time has to be in the
        // record by then.
        ioExecution.elapsedMicroseconds = 1234567;
        inCase.Execute(inContext);
    }
    std::vector<std::string> paths;
};

std::string RunTree(TestSuite& inRoot, CaseExecutor* inExecutor) {
    // Declared before the context that refers to it, so that it is destroyed after the context.
    FlushTrackingStream out;
    TestContext context;
    context.SetTraceOut(out);
    context.SetVerbose(true);
    context.Specify(U("root"));
    {
        TestRunner runner(context, nullptr, inExecutor);
        inRoot.Accept(runner);
    }
    context.Summary();
    return Narrow(out.view());
}

// Add passes, Div fails, and Stops writes to the trace and ends the run without throwing. Never
// would leave a TestError in the trace if the run went on after Stops. The caller owns the tree.
TestSuite* MakeTree() {
    return Root({Suite("Math",
                       {new ScriptedTest("Add"),
                        new ScriptedTest("Div",
                                         [](TestContext&) { throw TestFailure(U("Div by zero")); }),
                        new ScriptedTest("Stops",
                                         [](TestContext& inContext) {
                                             inContext.TraceOut() << U("said\r\n");
                                             inContext.Stop();
                                         })}),
                 new ScriptedTest("Never", [](TestContext&) { throw TestError(); })})
        .release();
}

// The executor runs the bodies in the runner's stead: the trace is the runner's own, with the
// times the executor reported, their sum as the total.
TEST(CaseExecutor, ReceivesEveryCaseInOrderAndItsTimesAreShown) {
    const std::unique_ptr<TestSuite> plainTree(MakeTree());
    const std::string plain = RunTree(*plainTree, nullptr);
    const std::unique_ptr<TestSuite> executedTree(MakeTree());
    ReportingExecutor executor;
    const std::string executed = RunTree(*executedTree, &executor);

    // root.Never is missing because Stops called Stop: a case behind the stop does not reach the
    // executor.
    EXPECT_EQ(executor.paths,
              (std::vector<std::string>{"root.Math.Add", "root.Math.Div", "root.Math.Stops"}));
    EXPECT_EQ(testsupport::MaskTimes(executed), testsupport::MaskTimes(plain));
    // 1234567 microseconds are 1 s and 234567 microseconds; the milliseconds are cut off, not
    // rounded, so 1234.567 shows as 1234.
    EXPECT_NE(executed.find("Elapsed Time: 00:00:01.234567 clock ticks.   (1234 ms)\r\n"),
              std::string::npos)
        << executed;
    // Three cases of 1234567 microseconds make 3703701. The sum is taken before the cut to
    // milliseconds: three times 1234 would show 3702.
    EXPECT_NE(executed.find("Total Test Time: 00:00:03.703701 clock ticks.   (3703 ms)\r\n"),
              std::string::npos)
        << executed;
}

// A time is shown also for a case the executor ends with an exception; none reported, the
// runner's own measurement of the call is. The failures it reports are the body's own.
TEST(CaseExecutor, ATimeIsShownWhateverTheCallEndsWith) {
    // Runs no body and ends its calls in three ways: the first reports a time and throws a
    // failure, the second returns without a time, the third records two failures and throws a
    // TestError.
    struct Throwing : CaseExecutor {
        void Execute(TestCaseBase&, TestContext&, std::u16string_view,
                     quorunittesting::CaseExecution& ioExecution) override {
            if (++calls == 1) {
                ioExecution.elapsedMicroseconds = 2000;
                throw TestFailure(U("the test's process ended"));
            }
            if (calls == 3) {
                // Failures the body recorded, then its error.
                ioExecution.recordedFailures = {U("first"), U("second")};
                throw TestError();
            }
        }
        int calls = 0;
    } executor;
    const auto root = Root({new ScriptedTest("A"), new ScriptedTest("B"), new ScriptedTest("C")});
    const std::string trace = RunTree(*root, &executor);
    EXPECT_NE(trace.find("Test: root.A\r\nElapsed Time: 00:00:00.002000 clock ticks.   (2 ms)\r\n"
                         "the test's process ended\r\n"),
              std::string::npos)
        << trace;
    // A was checked above, so the comparison starts at B. Two failed tests are expected, not four:
    // C counts once, although it has two recorded failures and an error.
    EXPECT_EQ(testsupport::MaskTimes(trace.substr(trace.find("Running: B"))),
              testsupport::JoinLines({"Running: B",
                                      "Test: root.B",
                                      "Elapsed Time: <time>",
                                      "",
                                      "Running: C",
                                      "Test: root.C",
                                      "Elapsed Time: <time>",
                                      "first",
                                      "second",
                                      "class TestError!",
                                      "",
                                      "Test sequence terminated!",
                                      "Total Test Time: <time>",
                                      "",
                                      "Test Summary:",
                                      "    3 test(s) were run.",
                                      "    2 test(s) failed.",
                                      "    Failed tests:",
                                      "        root.A",
                                      "        root.C"}));
}

} // namespace

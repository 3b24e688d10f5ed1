#pragma once

#include "CaseSelector.h"
#include "ElapsedLineMemo.h"
#include "TestLogTable.h"
#include "TestQualifier.h"

#include "quorunittesting/CaseExecutor.h"
#include "quorunittesting/RunObserver.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

#include <cstddef>
#include <vector>

namespace quorunittesting {

// The visitor that runs the selected test cases: it announces each one, runs its body under a
// stopwatch, records the outcome and the time in the context and shows the test's log. A
// TestFailure, a skip or failures recorded by non-fatal checks let the run go on; a TestError or
// any other exception stops it.
class TestRunner : public TestQualifier {
public:
    // inContext is not owned and must outlive the runner; so must inFilter, when not null, which
    // selects among the cases the context includes, and inExecutor, when not null, which runs
    // the bodies in the runner's stead.
    explicit TestRunner(TestContext& inContext, TestFilter* inFilter = nullptr,
                        CaseExecutor* inExecutor = nullptr);
    ~TestRunner() override;

    bool EnterSuite(TestSuite& inTestSuite) override;
    bool VisitTestCase(TestCaseBase& inTestCase) override;
    bool LeaveSuite(TestSuite& inTestSuite) override;

private:
    // Runs inTestCase when it is selected.
    void VisitReachableCase(TestCaseBase& inTestCase);
    void RunTest(TestCaseBase& inTestCase, const UTF16String& inQualifiedPath);
    // Executes the body of inTestCase, itself or through the executor, timing it in inLog.
    void ExecuteBody(TestCaseBase& inTestCase, const UTF16String& inQualifiedPath, TestLog& inLog);
    // "Skipped", and ": " and the reason when there is one.
    static UTF16String SkippedLine(const UTF16String& inReason);
    // Writes the outcome lines of a test that did not pass: the failures its checks recorded,
    // in order, then the line of what ended it (inEnding; null when the body returned).
    static void WriteOutcome(TestLog& ioLog, const std::vector<UTF16String>& inRecorded,
                             const UTF16String* inEnding);
    // Tells inObserver how the test of inLog ended; the text is its outcome lines joined by LF.
    static void NotifyEnded(RunObserver& inObserver, const UTF16String& inQualifiedPath,
                            const TestLog& inLog, TestOutcomeKind inKind,
                            const std::vector<UTF16String>& inRecorded,
                            const UTF16String* inEnding);
    // Writes the "Running: " line of inTestCase, made whole first so that it reaches the stream
    // in one piece, and flushes it.
    void Announce(const TestCaseBase& inTestCase);

    TestLogTable logs;
    TestContext& context;
    CaseSelector selector;
    CaseExecutor* executor;   // not owned; may be null
    UTF16String announcement; // reused for every test case, so it rarely allocates
    UTF16String logText;      // likewise: the text of the log just run
    ElapsedLineMemo elapsedLines;
};

} // namespace quorunittesting

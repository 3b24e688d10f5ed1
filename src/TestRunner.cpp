#include "TestRunner.h"

#include "NoInline.h"
#include "RunningTest.h"
#include "SkipRequest.h"
#include "TestStopwatch.h"
#include "TraceLines.h"
#include "core/EndLine.h"
#include "core/TraceTexts.h"

#include <string_view>
#include <vector>

namespace quorunittesting {

namespace {

const UTF16String kUnknownError(trace::kUnknownError);

// How an executor said the body ended, carried from the executor's call to the runner's outcome.
struct ReportedEnding {
    TestOutcomeKind kind;
    UTF16String text;
};

} // namespace

TestRunner::TestRunner(TestContext& inContext, TestFilter* inFilter, CaseExecutor* inExecutor)
    : context(inContext), selector(*this, inContext, inFilter), executor(inExecutor) {}

TestRunner::~TestRunner() = default;

bool TestRunner::EnterSuite(TestSuite& inTestSuite) {
    selector.EnterSuite(inTestSuite);
    return !context.ShouldStop();
}

bool TestRunner::LeaveSuite(TestSuite& inTestSuite) {
    selector.LeaveSuite(inTestSuite);
    return !context.ShouldStop();
}

bool TestRunner::VisitTestCase(TestCaseBase& inTestCase) {
    // Kept apart from the work on a reachable case, so that a case no selected path reaches
    // costs a few instructions.
    if (selector.MayReachCase()) {
        VisitReachableCase(inTestCase);
    }
    return !context.ShouldStop();
}

QUORUN_NOINLINE void TestRunner::VisitReachableCase(TestCaseBase& inTestCase) {
    const UTF16String* const qualifiedPath = selector.SelectedPath(inTestCase);
    if (qualifiedPath != nullptr) {
        if (context.IsVerbose()) {
            Announce(inTestCase);
        }
        RunTest(inTestCase, *qualifiedPath);
    }
}

void TestRunner::Announce(const TestCaseBase& inTestCase) {
    const UTF16String& name = inTestCase.NameReference();
    announcement.clear();
    AppendRunningLine(announcement, PathBelowRootView(),
                      std::u16string_view(name.data(), name.size()));
    context.TraceOut().write(announcement.data(), announcement.size()).flush();
}

void TestRunner::RunTest(TestCaseBase& inTestCase, const UTF16String& inQualifiedPath) {
    TestLog& log = logs.LogFor(inQualifiedPath);
    RunObserver* const observer = context.Observer();
    if (observer != nullptr) {
        observer->TestCaseStarted(
            std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size()));
    }
    TestOutcomeKind kind = TestOutcomeKind::Passed;
    UTF16String ending; // the outcome line of what ended the body, when it did not return
    bool endedEarly = true;
    RunningTest running(observer);
    try {
        ExecuteBody(inTestCase, inQualifiedPath, log);
        endedEarly = false;
    } catch (const SkipRequest& skip) {
        kind = TestOutcomeKind::Skipped;
        ending = SkippedLine(skip.Reason());
    } catch (const TestFailure& failure) {
        kind = TestOutcomeKind::Failure;
        ending = failure.Message();
    } catch (const TestError& error) {
        kind = TestOutcomeKind::Error;
        ending = error.Message();
    } catch (const ReportedEnding& reported) {
        kind = reported.kind;
        ending = reported.text;
    } catch (...) {
        kind = TestOutcomeKind::UnknownException;
        ending = kUnknownError;
    }
    const std::vector<UTF16String> recorded = running.Finish();
    if (!recorded.empty() &&
        (kind == TestOutcomeKind::Passed || kind == TestOutcomeKind::Skipped)) {
        // Recorded failures win over a pass or a skip.
        kind = TestOutcomeKind::Failure;
        endedEarly = false;
    }
    if (kind == TestOutcomeKind::Passed || kind == TestOutcomeKind::Skipped) {
        context.AddPassedTest(inQualifiedPath);
    } else {
        context.AddFailedTest(inQualifiedPath);
    }
    if (kind != TestOutcomeKind::Passed) {
        WriteOutcome(log, recorded, endedEarly ? &ending : nullptr);
        if (kind == TestOutcomeKind::Error || kind == TestOutcomeKind::UnknownException) {
            context.Stop();
        }
    }
    if (observer != nullptr) {
        NotifyEnded(*observer, inQualifiedPath, log, kind, recorded,
                    endedEarly ? &ending : nullptr);
    }
    UTF16OutputStream& out = context.TraceOut();
    if (context.IsVerbose()) {
        // The log and its line end reach the stream in one piece, then the flush; its text is
        // made from the path the runner holds (bench/README.md, row "passed log from the
        // runner's path").
        logText.clear();
        log.AppendText(logText, std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size()),
                       elapsedLines);
        logText.append(core::LineEnd);
        out.write(logText.data(), logText.size()).flush();
    }
    if (context.ShouldStop()) {
        out << trace::kTestSequenceTerminated << core::EndLine;
    }
    context.AddDuration(log.Elapsed());
}

namespace {

// Records in its log the time the executor reported for a body, or, when it reported none, the
// time the executor's call took, and against the running test the failures the body recorded;
// also when the call throws.
class ReportedExecution {
public:
    ReportedExecution(TestLog& inLog, const CaseExecution& inExecution)
        : log(inLog), execution(inExecution) {
        log.SetStart(TestStopwatch::Now());
    }
    ReportedExecution(const ReportedExecution&) = delete;
    ReportedExecution& operator=(const ReportedExecution&) = delete;
    ~ReportedExecution() {
        if (running) {
            try {
                Stop();
            } catch (...) {
                // An exception is already leaving the scope; it takes precedence.
            }
        }
    }
    void Stop() {
        running = false;
        if (execution.elapsedMicroseconds >= 0) {
            log.RecordElapsed(boost::posix_time::microseconds(execution.elapsedMicroseconds));
        } else {
            log.RecordElapsed(TestStopwatch::Now() - log.Start());
        }
        for (const UTF16String& failure : execution.recordedFailures) {
            RunningTest::Record(failure);
        }
    }

private:
    TestLog& log;
    const CaseExecution& execution;
    bool running = true;
};

} // namespace

void TestRunner::ExecuteBody(TestCaseBase& inTestCase, const UTF16String& inQualifiedPath,
                             TestLog& inLog) {
    if (executor == nullptr) {
        TestStopwatch stopwatch(inLog);
        inTestCase.Execute(context);
        // Stopped before the pass is recorded: should stopping fail, the test is recorded once,
        // as failed, and not as passed and failed.
        stopwatch.Stop();
        return;
    }
    CaseExecution execution;
    ReportedExecution reported(inLog, execution);
    executor->Execute(inTestCase, context,
                      std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size()),
                      execution);
    reported.Stop();
    if (execution.endingKind != TestOutcomeKind::Passed) {
        throw ReportedEnding{execution.endingKind, execution.endingText};
    }
}

UTF16String TestRunner::SkippedLine(const UTF16String& inReason) {
    UTF16String line(trace::kSkipped);
    if (!inReason.empty()) {
        line += u": ";
        line += inReason;
    }
    return line;
}

void TestRunner::WriteOutcome(TestLog& ioLog, const std::vector<UTF16String>& inRecorded,
                              const UTF16String* inEnding) {
    for (const UTF16String& failure : inRecorded) {
        ioLog.Write(failure);
    }
    if (inEnding != nullptr) {
        ioLog.Write(*inEnding);
    }
}

void TestRunner::NotifyEnded(RunObserver& inObserver, const UTF16String& inQualifiedPath,
                             const TestLog& inLog, TestOutcomeKind inKind,
                             const std::vector<UTF16String>& inRecorded,
                             const UTF16String* inEnding) {
    TestCaseResult result;
    // The log keeps its path compactly; the runner's copy is the same path.
    result.qualifiedPath = std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size());
    result.kind = inKind;
    result.elapsedMicroseconds = inLog.Elapsed().total_microseconds();
    UTF16String text; // the outcome lines joined by LF: made here, it must outlive the call
    if (inKind != TestOutcomeKind::Passed) {
        for (const UTF16String& failure : inRecorded) {
            text += failure;
            text += u'\n';
        }
        if (inEnding != nullptr) {
            text += *inEnding;
        } else if (!text.empty()) {
            text.pop_back();
        }
        result.text = std::u16string_view(text.data(), text.size());
    }
    inObserver.TestCaseEnded(result);
}

} // namespace quorunittesting

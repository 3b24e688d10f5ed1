#include "TestRunner.h"

#include "NoInline.h"
#include "TestStopwatch.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

#include <string_view>

namespace quorunittesting {

namespace {
const UTF16String kUnknownError(trace::kUnknownError);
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
    return !context.stopRequested;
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
    const std::u16string_view running(trace::kRunning);
    const std::u16string_view below = PathBelowRootView();
    const UTF16String& name = inTestCase.NameReference();
    announcement.reserve(running.size() + below.size() + name.size() + core::LineEnd.size());
    announcement.assign(running.data(), running.size());
    announcement.append(below.data(), below.size());
    announcement.append(name);
    announcement.append(core::LineEnd);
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
    std::size_t outcomeStart = 0; // where the outcome line begins in the log's text
    try {
        ExecuteBody(inTestCase, inQualifiedPath, log);
        context.AddPassedTest(inQualifiedPath);
    } catch (const TestFailure& failure) {
        kind = TestOutcomeKind::Failure;
        outcomeStart = log.Text().size();
        log.Write(failure);
        context.AddFailedTest(inQualifiedPath);
    } catch (const TestError& error) {
        kind = TestOutcomeKind::Error;
        outcomeStart = log.Text().size();
        log.Write(error);
        context.AddFailedTest(inQualifiedPath);
        context.Stop();
    } catch (...) {
        kind = TestOutcomeKind::UnknownException;
        outcomeStart = log.Text().size();
        log.Write(kUnknownError);
        context.AddFailedTest(inQualifiedPath);
        context.Stop();
    }
    if (observer != nullptr) {
        NotifyEnded(*observer, inQualifiedPath, log, kind, outcomeStart);
    }
    UTF16OutputStream& out = context.TraceOut();
    if (context.IsVerbose()) {
        // The log and its line end reach the stream in one piece, then the flush.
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
// time the executor's call took; also when the call throws.
class ReportedTime {
public:
    ReportedTime(TestLog& inLog, const std::int64_t& inReported)
        : log(inLog), reported(inReported) {
        log.SetStart(TestStopwatch::Now());
    }
    ReportedTime(const ReportedTime&) = delete;
    ReportedTime& operator=(const ReportedTime&) = delete;
    ~ReportedTime() {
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
        if (reported >= 0) {
            log.RecordElapsed(boost::posix_time::microseconds(reported));
        } else {
            log.RecordElapsed(TestStopwatch::Now() - log.Start());
        }
    }

private:
    TestLog& log;
    const std::int64_t& reported;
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
    std::int64_t elapsed = -1;
    ReportedTime time(inLog, elapsed);
    executor->Execute(inTestCase, context,
                      std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size()), elapsed);
    time.Stop();
}

void TestRunner::NotifyEnded(RunObserver& inObserver, const UTF16String& inQualifiedPath,
                             const TestLog& inLog, TestOutcomeKind inKind,
                             std::size_t inOutcomeStart) {
    TestCaseResult result;
    // The log keeps its path compactly; the runner's copy is the same path.
    result.qualifiedPath = std::u16string_view(inQualifiedPath.data(), inQualifiedPath.size());
    result.kind = inKind;
    result.elapsedMicroseconds = inLog.Elapsed().total_microseconds();
    UTF16String text; // the log's text, made here: it must outlive the observer's call
    if (inKind != TestOutcomeKind::Passed) {
        text = inLog.Text();
        const std::size_t end = text.size() - core::LineEnd.size();
        result.text = std::u16string_view(text.data() + inOutcomeStart, end - inOutcomeStart);
    }
    inObserver.TestCaseEnded(result);
}

} // namespace quorunittesting

#include "TestRunner.h"

#include "TestStopwatch.h"
#include "TraceTexts.h"
#include "core/EndLine.h"

#include <string_view>

namespace quorunittesting {

namespace {
const UTF16String kUnknownError(trace::kUnknownError);
} // namespace

TestRunner::TestRunner(TestContext& inContext) : context(inContext) {}

TestRunner::~TestRunner() = default;

bool TestRunner::EnterSuite(TestSuite& inTestSuite) {
    TestQualifier::EnterSuite(inTestSuite);
    return !context.ShouldStop();
}

bool TestRunner::LeaveSuite(TestSuite& inTestSuite) {
    TestQualifier::LeaveSuite(inTestSuite);
    return !context.ShouldStop();
}

bool TestRunner::VisitTestCase(TestCaseBase& inTestCase) {
    QualifiedPath(inTestCase, qualifiedPath);
    if (context.IncludesTest(qualifiedPath)) {
        if (context.IsVerbose()) {
            Announce(inTestCase);
        }
        RunTest(inTestCase, qualifiedPath);
    }
    return !context.ShouldStop();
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
    try {
        TestStopwatch stopwatch(log);
        inTestCase.Execute(context);
        // Stopped before the pass is recorded: should stopping fail, the test is recorded once,
        // as failed, and not as passed and failed.
        stopwatch.Stop();
        context.AddPassedTest(inQualifiedPath);
    } catch (const TestFailure& failure) {
        log.Write(failure);
        context.AddFailedTest(inQualifiedPath);
    } catch (const TestError& error) {
        log.Write(error);
        context.AddFailedTest(inQualifiedPath);
        context.Stop();
    } catch (...) {
        log.Write(kUnknownError);
        context.AddFailedTest(inQualifiedPath);
        context.Stop();
    }
    UTF16OutputStream& out = context.TraceOut();
    if (context.IsVerbose()) {
        out << log << core::EndLine;
    }
    if (context.ShouldStop()) {
        out << trace::kTestSequenceTerminated << core::EndLine;
    }
    context.AddDuration(log.Elapsed());
}

} // namespace quorunittesting

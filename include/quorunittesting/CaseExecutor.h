#pragma once

#include "quorunittesting/Export.h"
#include "quorunittesting/RunObserver.h"

#include <vaziduze/Strings.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorunittesting {

class TestCaseBase;
class TestContext;

// What an executor reports of a body it ran, beside how the body ended.
struct CaseExecution {
    // The time the body took, shown in its log; negative: the runner's own measurement of the
    // executor's call is shown.
    std::int64_t elapsedMicroseconds = -1;
    // The failures the body recorded before it ended (its non-fatal checks), in order: the test
    // fails with them, as if the body had recorded them itself.
    std::vector<vaziduze::UTF16String> recordedFailures;
    // How the body ended when it did not return, for an executor that reports it instead of
    // throwing: the runner ends the case with this kind and this outcome line ("class
    // TestError!", "Skipped: REASON", a failure's text) as if the body had ended so. Passed: the
    // body returned, or the executor ends as the body did.
    TestOutcomeKind endingKind = TestOutcomeKind::Passed;
    vaziduze::UTF16String endingText;
};

// Runs the bodies of a run's test cases somewhere else than in the runner's own call (another
// process, for a host that keeps the run alive when a body crashes). While one is set on the
// driver, the runner hands it each case it would execute, in the run's order, instead of
// executing the case itself; the announcement, the log, the counts and the summary stay the
// runner's. None is set by default.
class QUORUNITTESTING_API CaseExecutor {
public:
    virtual ~CaseExecutor();

    // Runs the body of inCase (qualified path inQualifiedPath) and ends as that body ended:
    // returns when it returned, throws a TestFailure, a TestError or another exception as it
    // did (or skips as it did), or returns with the ending in ioExecution; before that it calls
    // inContext.Stop() when the body asked the run to stop and writes to inContext.TraceOut()
    // what the body wrote there. Fills ioExecution, also when it throws.
    virtual void Execute(TestCaseBase& inCase, TestContext& inContext,
                         std::u16string_view inQualifiedPath, CaseExecution& ioExecution) = 0;

protected:
    CaseExecutor() = default;
    CaseExecutor(const CaseExecutor&) = default;
    CaseExecutor& operator=(const CaseExecutor&) = default;
};

} // namespace quorunittesting

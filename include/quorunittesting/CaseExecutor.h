#pragma once

#include "quorunittesting/Export.h"

#include <cstdint>
#include <string_view>

namespace quorunittesting {

class TestCaseBase;
class TestContext;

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
    // did, and before that calls inContext.Stop() when the body asked the run to stop and
    // writes to inContext.TraceOut() what the body wrote there. Sets ioElapsedMicroseconds to
    // the time the body took, also when it throws; left negative, the runner's own measurement
    // of the call is shown in the log.
    virtual void Execute(TestCaseBase& inCase, TestContext& inContext,
                         std::u16string_view inQualifiedPath,
                         std::int64_t& ioElapsedMicroseconds) = 0;

protected:
    CaseExecutor() = default;
    CaseExecutor(const CaseExecutor&) = default;
    CaseExecutor& operator=(const CaseExecutor&) = default;
};

} // namespace quorunittesting

#pragma once

#include "quorunittesting/Export.h"
#include "quorunittesting/TestOutcome.h"

#include <cstdint>
#include <string_view>

namespace quorunittesting {

// What a run observer is told when a test case has ended. The views are valid during the call
// only; copy what is kept.
struct TestCaseResult {
    std::u16string_view qualifiedPath; // the full path, "root." and all
    TestOutcomeKind kind = TestOutcomeKind::Passed;
    std::int64_t elapsedMicroseconds = 0; // the time shown in the test's log
    std::u16string_view text;             // the outcome line of the log; empty when passed
};

// Told of every test case a run executes, for a host that wants more than the trace text: the
// test that is running, how each one ended, in structured form. Set one with
// TestContext::SetRunObserver; none is set by default, and the trace is the same either way.
// The calls come on the thread of the run. An exception from a call ends the run and reaches
// the caller of TestDriver::Run, as an exception escaping a command would.
class QUORUNITTESTING_API RunObserver {
public:
    virtual ~RunObserver();

    // After the test case's "Running: " line (when the run is verbose) and just before its body
    // runs.
    virtual void TestCaseStarted(std::u16string_view inQualifiedPath) = 0;
    // After the outcome is recorded in the context and before the test's log is written to the
    // trace.
    virtual void TestCaseEnded(const TestCaseResult& inResult) = 0;
    // A check failed on a thread of its own while no test was running (a thread a test
    // started and left running): its failure text. Told on that thread, at any time, so it
    // must be safe to call alongside the run's own calls; an exception from it is dropped.
    // The observer of the last test run hears of it, until it is destroyed. Does nothing by
    // default.
    virtual void LateFailure(std::u16string_view inText);

protected:
    RunObserver() = default;
    RunObserver(const RunObserver&) = default;
    RunObserver& operator=(const RunObserver&) = default;
};

} // namespace quorunittesting

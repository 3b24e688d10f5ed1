#pragma once

#include "quorunittesting/TestFailure.h"

#include <mutex>
#include <thread>
#include <vector>

namespace quorunittesting {

// The test case a run is executing, as the checks see it: the failures that non-fatal checks
// (and checks on other threads) record against it until it ends. One is made by the runner
// around each test body; a test body that runs tests itself makes a nested one, and the outer
// one is the running test again when the nested one ends. Kept apart from the exported
// TestContext, whose layout stays as it is.
class RunningTest {
public:
    // Makes this the running test, run by the calling thread.
    RunningTest();
    // Finishes the test if Finish was not called.
    ~RunningTest();
    RunningTest(const RunningTest&) = delete;
    RunningTest& operator=(const RunningTest&) = delete;

    // Ends the test: failures recorded from now on no longer reach it. Returns its recorded
    // failures, in the order they were recorded.
    std::vector<UTF16String> Finish();

    // Records inText against the running test, from any thread; false when no test is running.
    static bool Record(const UTF16String& inText);
    // Whether a test is running and the calling thread runs it.
    static bool OnTestThread() noexcept;
    // Whether a test is running, on any thread.
    static bool AnyRunning() noexcept;

private:
    RunningTest* previous;
    std::thread::id thread;
    std::vector<UTF16String> failures;
    bool finished = false;
};

} // namespace quorunittesting

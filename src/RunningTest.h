#pragma once

#include "quorunittesting/RunObserver.h"
#include "quorunittesting/TestFailure.h"

#include <mutex>
#include <thread>
#include <vector>

namespace quorunittesting {

// The test case a run is executing, as the checks see it: the failures that non-fatal checks
// (and checks on other threads) record against it until it ends. One is made by the runner
// around each test body; a test body that runs tests itself makes a nested one, and the outer
// one is its thread's test again when the nested one ends. Runs on several threads at once each
// have their own. Kept apart from the exported
// TestContext, whose layout stays as it is.
//
// A failure with no test running is late: on the thread of the runs (the one that ran the last
// test) it is thrown as ever; on another thread (one a test started that outlived it) it goes
// to the observer of the last test run (RunObserver::LateFailure), which hears of it on that
// thread, and no exception ends that thread.
class RunningTest {
public:
    // Makes this the running test, run by the calling thread; inObserver (not owned; may be
    // null) hears of late failures until another test starts or it is destroyed.
    explicit RunningTest(RunObserver* inObserver);
    // Finishes the test if Finish was not called.
    ~RunningTest();
    RunningTest(const RunningTest&) = delete;
    RunningTest& operator=(const RunningTest&) = delete;

    // Ends the test: failures recorded from now on no longer reach it. Returns its recorded
    // failures, in the order they were recorded.
    std::vector<UTF16String> Finish();

    // Records inText against the test the calling thread runs, or from another thread against
    // the test started last (tests may run on several threads at once), or hands a late failure to
    // the observer; false when the caller is to throw it (no test running, on the runs'
    // thread or before any run).
    static bool Record(const UTF16String& inText);
    // Whether a failed fatal check on the calling thread throws: on the running test's thread,
    // or, with no test running, on the runs' thread (or before any run).
    static bool ThrowsHere() noexcept;
    // inObserver is being destroyed: it hears of no late failure any more.
    static void Forget(const RunObserver* inObserver) noexcept;
    // Whether the calling thread runs a test.
    static bool OnTestThread() noexcept;

private:
    RunningTest* previous; // the test this thread ran before this one began, if any
    std::vector<UTF16String> failures;
    bool finished = false;
};

} // namespace quorunittesting

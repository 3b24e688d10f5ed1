#include "RunningTest.h"

#include <algorithm>
#include <utility>

namespace quorunittesting {

namespace {

// Guards the running tests and the failures recorded against them, for checks on any thread.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

// Every test running now, on any thread, the one started last at the back (under Guard()).
std::vector<RunningTest*>& Running() {
    static std::vector<RunningTest*> running;
    return running;
}

// The test this thread runs (its innermost one, when a body runs tests itself).
thread_local RunningTest* ownTest = nullptr;

// The thread of the last test run, and who hears of late failures; under Guard().
std::thread::id runThread;
RunObserver* lateObserver = nullptr;

// Whether, with no test running, a failure on the calling thread is late (under Guard()).
bool IsLate() {
    return runThread != std::thread::id() && runThread != std::this_thread::get_id();
}

} // namespace

RunningTest::RunningTest(RunObserver* inObserver) : previous(ownTest) {
    const std::lock_guard<std::mutex> lock(Guard());
    Running().push_back(this);
    ownTest = this;
    runThread = std::this_thread::get_id();
    lateObserver = inObserver;
}

RunningTest::~RunningTest() {
    if (!finished) {
        Finish();
    }
}

std::vector<UTF16String> RunningTest::Finish() {
    const std::lock_guard<std::mutex> lock(Guard());
    std::vector<RunningTest*>& running = Running();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
    ownTest = previous;
    finished = true;
    return std::move(failures);
}

bool RunningTest::Record(const UTF16String& inText) {
    const std::lock_guard<std::mutex> lock(Guard());
    // A check on a test's own thread belongs to that test; one on another thread to the test
    // started last.
    RunningTest* const test =
        ownTest != nullptr ? ownTest : (Running().empty() ? nullptr : Running().back());
    if (test != nullptr) {
        test->failures.push_back(inText);
        return true;
    }
    if (!IsLate()) {
        return false;
    }
    if (lateObserver != nullptr) {
        try {
            lateObserver->LateFailure(std::u16string_view(inText.data(), inText.size()));
        } catch (...) {
            // No exception may end a thread the test left behind.
        }
    }
    return true;
}

bool RunningTest::ThrowsHere() noexcept {
    if (ownTest != nullptr) {
        return true;
    }
    const std::lock_guard<std::mutex> lock(Guard());
    return Running().empty() && !IsLate();
}

void RunningTest::Forget(const RunObserver* inObserver) noexcept {
    const std::lock_guard<std::mutex> lock(Guard());
    if (lateObserver == inObserver) {
        lateObserver = nullptr;
    }
}

bool RunningTest::OnTestThread() noexcept {
    return ownTest != nullptr;
}

} // namespace quorunittesting

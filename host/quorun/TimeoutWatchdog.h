#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quorun {

// Ends the process when one test case runs longer than the timeout, from a thread of its own:
// a test body can block every signal (as code does around the creation of its threads), which
// would keep a timer's signal from ever arriving, but it cannot stop another thread. The
// thread blocks every signal itself, so that the process's signals still go to the threads
// they went to before.
//
// The run's thread tells the watchdog when each case starts and ends, without a system call.
// Once the watchdog has taken a case that ran too long, the case can no longer end: a
// CaseStarted or CaseEnded that comes too late waits for the process to end, so that nothing
// the run does after the case (its report, its log) races with what the watchdog writes before
// it ends the process.
//
// A case is ended at the earliest when the timeout has passed since it started and at the
// latest two polling intervals (a fifth of a second) later: one until the watchdog first sees
// it, one until it looks again after the limit.
class TimeoutWatchdog {
public:
    // inOnTimeout: called on the watchdog's thread when the running case exceeded inSeconds
    // (greater than 0); it must end the process, and may only do what a thread may do while
    // another one is stopped at any point.
    TimeoutWatchdog(unsigned inSeconds, void (*inOnTimeout)() noexcept);
    // Stops the thread and waits for it.
    ~TimeoutWatchdog();
    TimeoutWatchdog(const TimeoutWatchdog&) = delete;
    TimeoutWatchdog& operator=(const TimeoutWatchdog&) = delete;

    // Starts the thread once; throws std::system_error when it cannot be started.
    void Start();

    // A case begins or ends on the run's thread.
    void CaseStarted() noexcept;
    void CaseEnded() noexcept;

private:
    void Watch() noexcept;
    // Waits for the process to end, which the watchdog is doing.
    [[noreturn]] static void WaitForTheEnd() noexcept;

    // Odd while a case runs, each case with a number of its own; all bits set once the watchdog
    // took the running case.
    std::atomic<std::uint64_t> sequence{0};
    const unsigned seconds;
    void (*const onTimeout)() noexcept;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false; // guarded by mutex
    std::thread thread;
};

} // namespace quorun

#pragma once

#include <atomic>
#include <cstdint>

namespace quorun {

// Ends the process when one test case runs longer than the timeout, from a thread of its own:
// a test body can block every signal (as code does around the creation of its threads), which
// would keep a timer's signal from ever arriving, but it cannot stop another thread. The
// thread blocks every signal itself, so that the process's signals still go to the threads
// they went to before.
//
// The run's thread tells the watchdog when each case starts and ends. Once the watchdog has
// decided that a case ran too long, the case can no longer end: a CaseEnded that comes too late
// waits for the process to end, so that nothing the run does after the case (its report, its
// log) races with what the watchdog writes before it ends the process.
//
// A case ends at the earliest after the timeout and at the latest one polling interval (a tenth
// of a second) after it. One per process.
class TimeoutWatchdog {
public:
    // inOnTimeout: called on the watchdog's thread when the running case exceeded inSeconds
    // (greater than 0); it must end the process and may only do what a thread may do while
    // another one is stopped at an arbitrary point.
    TimeoutWatchdog(unsigned inSeconds, void (*inOnTimeout)() noexcept);
    TimeoutWatchdog(const TimeoutWatchdog&) = delete;
    TimeoutWatchdog& operator=(const TimeoutWatchdog&) = delete;

    // Starts the thread; it runs until the process ends. Throws std::system_error when no
    // thread can be started.
    void Start();

    // A case begins or ends on the run's thread; cheap, no system call.
    void CaseStarted() noexcept;
    void CaseEnded() noexcept;

private:
    [[noreturn]] void Watch() noexcept;
    // Waits for the process to end, which the watchdog is doing.
    [[noreturn]] static void WaitForTheEnd() noexcept;

    // Odd while a case runs; each case has a number of its own. kTimedOut once the watchdog
    // took the running case.
    std::atomic<std::uint64_t> sequence{0};
    unsigned seconds;
    void (*onTimeout)() noexcept;
};

} // namespace quorun

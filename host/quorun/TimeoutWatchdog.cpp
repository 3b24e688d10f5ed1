#include "TimeoutWatchdog.h"

#include <chrono>
#include <thread>

#if !defined(_WIN32)
#include <csignal>
#include <pthread.h>
#endif

namespace quorun {

namespace {

// Odd, as for a running case, and never reached by counting.
constexpr std::uint64_t kTimedOut = ~std::uint64_t{0};
constexpr auto kPollingInterval = std::chrono::milliseconds(100);

#if !defined(_WIN32)
// Blocks every signal in the calling thread while it lives; a thread started meanwhile keeps
// them blocked.
class EverySignalBlocked {
public:
    EverySignalBlocked() {
        sigset_t every;
        sigfillset(&every);
        pthread_sigmask(SIG_SETMASK, &every, &previous);
    }
    ~EverySignalBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    EverySignalBlocked(const EverySignalBlocked&) = delete;
    EverySignalBlocked& operator=(const EverySignalBlocked&) = delete;

private:
    sigset_t previous;
};
#else
// Windows delivers no signals to threads.
struct EverySignalBlocked {
    EverySignalBlocked() {}
};
#endif

} // namespace

TimeoutWatchdog::TimeoutWatchdog(unsigned inSeconds, void (*inOnTimeout)() noexcept)
    : seconds(inSeconds), onTimeout(inOnTimeout) {}

void TimeoutWatchdog::Start() {
    const EverySignalBlocked blocked;
    std::thread([this] { Watch(); }).detach();
}

void TimeoutWatchdog::CaseStarted() noexcept {
    std::uint64_t current = sequence.load(std::memory_order_relaxed);
    // A case that never ended is replaced; the watchdog may take it meanwhile.
    while (current != kTimedOut &&
           !sequence.compare_exchange_weak(current, current + ((current & 1) != 0 ? 2 : 1),
                                           std::memory_order_release, std::memory_order_relaxed)) {
    }
    if (current == kTimedOut) {
        WaitForTheEnd();
    }
}

void TimeoutWatchdog::CaseEnded() noexcept {
    std::uint64_t current = sequence.load(std::memory_order_relaxed);
    while ((current & 1) != 0 && current != kTimedOut &&
           !sequence.compare_exchange_weak(current, current + 1, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
    if (current == kTimedOut) {
        WaitForTheEnd();
    }
}

void TimeoutWatchdog::Watch() noexcept {
    const auto limit = std::chrono::seconds(seconds);
    std::uint64_t watched = 0;
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        std::uint64_t current = sequence.load(std::memory_order_acquire);
        const auto now = std::chrono::steady_clock::now();
        if ((current & 1) == 0 || current != watched) {
            // No case runs, or another one than last time: it started at most one interval
            // ago, so it is given the whole limit from now.
            watched = current;
            since = now;
        } else if (now - since >= limit && sequence.compare_exchange_strong(
                                               current, kTimedOut, std::memory_order_acquire)) {
            onTimeout();
        }
        std::this_thread::sleep_for(kPollingInterval);
    }
}

void TimeoutWatchdog::WaitForTheEnd() noexcept {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

} // namespace quorun

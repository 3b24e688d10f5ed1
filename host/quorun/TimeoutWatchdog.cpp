#include "TimeoutWatchdog.h"

#include <chrono>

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

TimeoutWatchdog::~TimeoutWatchdog() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

void TimeoutWatchdog::Start() {
    if (!thread.joinable()) {
        const EverySignalBlocked blocked;
        thread = std::thread([this] { Watch(); });
    }
}

void TimeoutWatchdog::CaseStarted() noexcept {
    std::uint64_t current = sequence.load(std::memory_order_relaxed);
    // A case that never ended is replaced by the new one.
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
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (wake.wait_for(lock, kPollingInterval, [this] { return stopping; })) {
                return;
            }
        }
        std::uint64_t current = sequence.load(std::memory_order_acquire);
        const auto now = std::chrono::steady_clock::now();
        if ((current & 1) == 0 || current != watched) {
            // No case runs, or another one than last time: it started at most one interval
            // ago, so its time is counted from now, never from before its start.
            watched = current;
            since = now;
        } else if (now - since >= limit && sequence.compare_exchange_strong(
                                               current, kTimedOut, std::memory_order_acquire)) {
            onTimeout();
        }
    }
}

void TimeoutWatchdog::WaitForTheEnd() noexcept {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

} // namespace quorun

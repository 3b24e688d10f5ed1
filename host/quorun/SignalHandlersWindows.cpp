// The run monitor's handlers on Windows: without an interval timer, a watchdog thread looks at
// the running test a few times a second. The C runtime raises no POSIX signals here; the
// console's own handlers belong in this file too.

#include "SignalHandlers.h"

#include "SignalSafeLine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <io.h>

namespace quorun {

namespace {

long long NowMilliseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct SignalHandlers::Platform {
    // The start of the running test case, in milliseconds of the steady clock.
    std::atomic<long long> testStart{0};
    std::atomic<bool> stopping{false};
    std::thread watchdog;
};

SignalHandlers::SignalHandlers(MonitorState& inState)
    : state(inState), platform(std::make_unique<Platform>()) {}

SignalHandlers::~SignalHandlers() {
    platform->stopping.store(true);
    if (platform->watchdog.joinable()) {
        platform->watchdog.join();
    }
}

void SignalHandlers::Install() {
    if (state.timeoutSeconds == 0 || platform->watchdog.joinable()) {
        return;
    }
    Platform& watched = *platform;
    MonitorState& monitored = state;
    watched.watchdog = std::thread([&watched, &monitored] {
        const long long limit = static_cast<long long>(monitored.timeoutSeconds) * 1000;
        while (!watched.stopping.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (monitored.testRunning != 0 &&
                NowMilliseconds() - watched.testStart.load() > limit) {
                monitored.ReportTimeout();
                std::_Exit(124);
            }
        }
    });
}

void SignalHandlers::InstallFatalSignals() {}

void SignalHandlers::TestStarted() noexcept {
    // The start first: the watchdog reads it once it sees the test running.
    platform->testStart.store(NowMilliseconds());
    state.testRunning = 1;
}

void SignalHandlers::TestEnded() noexcept {
    state.testRunning = 0;
}

void SignalHandlers::DrainPromptWake() noexcept {}

int SignalHandlers::PromptWakeDescriptor() const noexcept {
    return -1;
}

void WriteToStandardError(const char* inBytes, std::size_t inSize) noexcept {
    std::size_t offset = 0;
    while (offset < inSize) {
        const int written = _write(2, inBytes + offset, static_cast<unsigned>(inSize - offset));
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        offset += static_cast<std::size_t>(written);
    }
}

} // namespace quorun

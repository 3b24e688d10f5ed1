#pragma once

#include "MonitorState.h"

#include <memory>

namespace quorun {

// The process-wide handlers of the run monitor on this platform (SignalHandlersPosix.cpp,
// SignalHandlersWindows.cpp): fatal signals, the interrupt (Ctrl-C), the timeout of one test
// case, and the wake-up of a prompt that an interrupt cancels. They act on
// MonitorState::Current(); with none, a fatal signal or an interrupt ends the process as it would
// have without them.
class SignalHandlers {
public:
    // inState (not owned) must outlive the handlers.
    explicit SignalHandlers(MonitorState& inState);
    // Stops the timeout; the handlers stay installed until the process ends.
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    void Install();
    // Installs the fatal-signal handlers alone (Install does too), for the modules' start-up.
    void InstallFatalSignals();

    // Puts the handlers back in force after a test body, in place of any the body installed;
    // true when it had replaced one of them (on Windows: the exception filter or the abort
    // handler; the console's handler list cannot be read, so quorun's is put first again
    // after every case regardless). Always false on POSIX systems, which keep theirs.
    bool InstallAgain() noexcept;

    // Marks the test case whose path the state holds as running and starts its timeout, or
    // marks it as ended and stops the timeout.
    void TestStarted() noexcept;
    void TestEnded() noexcept;

    // Empties the prompt's wake-up descriptor.
    void DrainPromptWake() noexcept;
    // The descriptor an interrupt at the prompt makes readable; -1 when there is none.
    int PromptWakeDescriptor() const noexcept;

private:
    struct Platform; // what only this platform's handlers keep

    MonitorState& state;
    std::unique_ptr<Platform> platform;
};

} // namespace quorun

// The run monitor's handlers on POSIX systems: fatal signals handled on an alternate stack, the
// interrupt, a watchdog thread for the timeout, and a pipe that wakes a prompt.

#include "SignalHandlers.h"

#include "SignalSafeLine.h"
#include "TimeoutWatchdog.h"

#include <quorunittesting/host/CaseOutcome.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace quorun {

using quorunittesting::host::CaseOutcomeKind;
using quorunittesting::host::CaseOutcomeName;
using quorunittesting::host::SignalName;

namespace {

// The signals that end the process under a test: a fault, an abort, and what a CI system or a
// build tool sends to stop a test program that ran too long (SIGTERM).
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM};

// The other signals whose default action ends the process: handled as the fatal ones while
// nobody else handles them, so that the report is finished whatever ends the process (a closed
// terminal, a reader of standard output that left, a resource limit, a test's own alarm). One
// that is ignored stays ignored; one with a handler of a module's own keeps it.
const int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};

// Room for the fatal-signal handler when the stack itself overflowed; kept for the whole
// process, since the handlers are.
char alternateStack[64 * 1024];

// Lets the signal end the process as it would have without the handler.
void RaiseByDefault(int inSignal) noexcept {
    std::signal(inSignal, SIG_DFL);
    // Delivered when the handler returns; a fault caused by an instruction repeats it anyway.
    std::raise(inSignal);
}

// Names the signal and the running test, then lets the signal end the process (the
// disposition was reset when the handler was entered).
void OnFatalSignal(int inSignal) {
    const char* name = SignalName(inSignal);
    if (name == nullptr) {
        name = "a fatal signal";
    }
    SignalSafeLine line;
    line.Append(name);
    if (MonitorState* state = MonitorState::Current()) {
        state->ClaimReport(state->OnRunThread());
        state->AbortReport(CaseOutcomeName(CaseOutcomeKind::Signal), name, 128 + inSignal);
        const char* activity = state->activity;
        if (state->testRunning != 0) {
            line.Append(" while ");
            state->AppendRunningPath(line);
            line.Append(" was running");
        } else if (state->commandRunning == 0 && activity != nullptr) {
            line.Append(" while ");
            line.Append(activity);
        }
    }
    line.WriteToStandardError();
    RaiseByDefault(inSignal);
}

// Called by the watchdog's thread when the running test exceeded the timeout.
void EndOnTimeout() noexcept {
    if (MonitorState* state = MonitorState::Current()) {
        state->ClaimReport(false);
        state->ReportTimeout();
    }
    ::_exit(124);
}

// Makes the prompt's wake pipe readable; usable inside a signal handler.
void WakePrompt(const MonitorState& inState) noexcept {
    if (inState.promptWakeWrite >= 0) {
        const int savedErrno = errno;
        const char byte = 0;
        // A full pipe is readable already.
        static_cast<void>(::write(inState.promptWakeWrite, &byte, 1));
        errno = savedErrno;
    }
}

// The first interrupt of a command stops its run after the current test; one at the prompt
// cancels the line; a second one abandons an isolated run (the session goes on); a second one
// of a run in this process, or one at any other time, ends the process as before.
void OnInterrupt(int inSignal) {
    MonitorState* state = MonitorState::Current();
    if (state != nullptr && state->atPrompt != 0) {
        // The flag first: whoever sees the pipe readable finds it set.
        state->promptInterrupted = 1;
        WakePrompt(*state);
        return;
    }
    if (state != nullptr && state->commandRunning != 0 && state->interrupted == 0) {
        state->interrupted = 1;
        return;
    }
    if (state != nullptr && ((state->commandRunning != 0 && state->AbandonIsolatedRun()) ||
                             state->PassesOverInterrupts())) {
        return;
    }
    if (state != nullptr) {
        state->ClaimReport(state->OnRunThread());
        state->AbortReport(CaseOutcomeName(CaseOutcomeKind::Signal), SignalName(SIGINT),
                           128 + SIGINT);
    }
    RaiseByDefault(inSignal);
}

void Handle(int inSignal, void (*inHandler)(int), int inFlags) {
    struct sigaction action {};
    action.sa_handler = inHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = inFlags;
    sigaction(inSignal, &action, nullptr);
}

void UseAlternateSignalStack() {
    stack_t alternate{};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = sizeof(alternateStack);
    sigaltstack(&alternate, nullptr);
}

void Close(int& ioDescriptor) noexcept {
    if (ioDescriptor >= 0) {
        ::close(ioDescriptor);
        ioDescriptor = -1;
    }
}

} // namespace

struct SignalHandlers::Platform {
    std::unique_ptr<TimeoutWatchdog> watchdog; // when there is a timeout
};

SignalHandlers::SignalHandlers(MonitorState& inState)
    : state(inState), platform(std::make_unique<Platform>()) {}

SignalHandlers::~SignalHandlers() {
    platform->watchdog.reset();
    Close(state.promptWakeWrite);
    Close(state.promptWakeRead);
}

void SignalHandlers::InstallFatalSignals() {
    UseAlternateSignalStack();
    const int flags = static_cast<int>(SA_ONSTACK | SA_RESETHAND | SA_NODEFER);
    for (const int fatal : kFatalSignals) {
        Handle(fatal, &OnFatalSignal, flags);
    }
    for (const int ending : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(ending, nullptr, &current) == 0 &&
            (current.sa_handler == SIG_DFL || current.sa_handler == &OnFatalSignal)) {
            Handle(ending, &OnFatalSignal, flags);
        }
    }
}

void SignalHandlers::Install() {
    // Again: a module's initialiser may have replaced one.
    InstallFatalSignals();
    int ends[2] = {-1, -1};
    if (state.promptWakeRead < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        state.promptWakeRead = ends[0];
        state.promptWakeWrite = ends[1];
    }
    Handle(SIGINT, &OnInterrupt, 0);
    if (state.timeoutSeconds != 0 && !platform->watchdog) {
        platform->watchdog = std::make_unique<TimeoutWatchdog>(state.timeoutSeconds, &EndOnTimeout);
        platform->watchdog->Start();
    }
}

bool SignalHandlers::InstallAgain() noexcept {
    return false;
}

void SignalHandlers::TestStarted() noexcept {
    state.testRunning = 1;
    if (platform->watchdog) {
        platform->watchdog->CaseStarted();
    }
}

void SignalHandlers::TestEnded() noexcept {
    // Does not return when the watchdog took the test: the process is ending.
    if (platform->watchdog) {
        platform->watchdog->CaseEnded();
    }
    state.testRunning = 0;
}

void SignalHandlers::DrainPromptWake() noexcept {
    if (state.promptWakeRead >= 0) {
        char bytes[64];
        while (::read(state.promptWakeRead, bytes, sizeof bytes) > 0) {
        }
    }
}

int SignalHandlers::PromptWakeDescriptor() const noexcept {
    return state.promptWakeRead;
}

void WriteToStandardError(const char* inBytes, std::size_t inSize) noexcept {
    std::size_t offset = 0;
    while (offset < inSize) {
        const ssize_t written = ::write(STDERR_FILENO, inBytes + offset, inSize - offset);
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

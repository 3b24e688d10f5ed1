#include "RunMonitor.h"

#include <quorunittesting/TestDriver.h>

#include <vaziduze/Streams.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

#if defined(_WIN32)
#include <chrono>
#include <io.h>
#include <thread>
#else
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace quorun {

namespace {

constexpr std::size_t kPathCapacity = 2048; // UTF-16 units kept of the running test's path

// What the handlers read. Written only outside them, each flag before or after the data it
// guards, with a signal fence between.
struct MonitorState {
    volatile std::sig_atomic_t commandRunning = 0;
    volatile std::sig_atomic_t testRunning = 0;
    volatile std::sig_atomic_t interrupted = 0;
    volatile std::sig_atomic_t atPrompt = 0;
    volatile std::sig_atomic_t promptInterrupted = 0;
    // What the host is doing outside a listing or run, while code of a module may run (null
    // when the host itself is ending).
    const char* volatile activity = nullptr;
    char16_t path[kPathCapacity] = {};
    std::size_t pathLength = 0;
    bool pathCut = false;
    unsigned timeoutSeconds = 0;
    // The pipe an interrupt at the prompt writes to (both ends non-blocking); set before the
    // interrupt handler is installed.
    int promptWakeRead = -1;
    int promptWakeWrite = -1;
};

MonitorState state;

// The session's report, read by the handlers; exchanged for null by the one that finishes it.
std::atomic<quorunittesting::host::JUnitReport*> report{nullptr};

// Finishes the report, if there is one, with the running test (if any) as an error.
void AbortReport(const char* inType, const char* inMessage) noexcept {
    if (quorunittesting::host::JUnitReport* open = report.exchange(nullptr)) {
        open->Abort(inType, inMessage);
    }
}

// Finishes the report with the running test as one that exceeded the timeout.
void AbortReportOnTimeout() noexcept {
    char message[64] = "the test exceeded the timeout of ";
    std::size_t length = std::strlen(message);
    char digits[12];
    std::size_t count = 0;
    for (unsigned seconds = state.timeoutSeconds; count == 0 || seconds != 0; seconds /= 10) {
        digits[count++] = static_cast<char>('0' + seconds % 10);
    }
    while (count > 0) {
        message[length++] = digits[--count];
    }
    message[length++] = ' ';
    message[length++] = 's';
    message[length] = '\0';
    AbortReport("timeout", message);
}

void Fence() noexcept {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Builds one diagnostic line in a fixed buffer and writes it to standard error with write()
// alone: usable inside a signal handler.
class SignalSafeLine {
public:
    SignalSafeLine() { Append("quorun: "); }

    void Append(const char* inText) noexcept {
        while (*inText != '\0') {
            Put(*inText++);
        }
    }

    void AppendNumber(unsigned inNumber) noexcept {
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + inNumber % 10);
            inNumber /= 10;
        } while (inNumber != 0);
        while (count > 0) {
            Put(digits[--count]);
        }
    }

    // The running test's path as UTF-8, its control characters escaped as "\xHH".
    void AppendRunningPath() noexcept {
        for (std::size_t index = 0; index < state.pathLength; ++index) {
            char32_t code = state.path[index];
            if (code >= 0xD800 && code <= 0xDBFF && index + 1 < state.pathLength &&
                state.path[index + 1] >= 0xDC00 && state.path[index + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (state.path[++index] - 0xDC00);
            } else if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
            AppendCodePoint(code);
        }
        if (state.pathCut) {
            Append("...");
        }
    }

    void WriteToStandardError() noexcept {
        Append("\r\n");
        std::size_t offset = 0;
        while (offset < used) {
#if defined(_WIN32)
            const int written = _write(2, text + offset, static_cast<unsigned>(used - offset));
#else
            const ssize_t written = ::write(2, text + offset, used - offset);
#endif
            if (written <= 0) {
                if (written < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            offset += static_cast<std::size_t>(written);
        }
    }

private:
    void AppendCodePoint(char32_t inCode) noexcept {
        static const char kHex[] = "0123456789ABCDEF";
        if (inCode < 0x20 || (inCode >= 0x7F && inCode <= 0x9F)) {
            Put('\\');
            Put('x');
            Put(kHex[(inCode >> 4) & 0xF]);
            Put(kHex[inCode & 0xF]);
        } else if (inCode < 0x80) {
            Put(static_cast<char>(inCode));
        } else if (inCode < 0x800) {
            Put(static_cast<char>(0xC0 | (inCode >> 6)));
            Put(static_cast<char>(0x80 | (inCode & 0x3F)));
        } else if (inCode < 0x10000) {
            Put(static_cast<char>(0xE0 | (inCode >> 12)));
            Put(static_cast<char>(0x80 | ((inCode >> 6) & 0x3F)));
            Put(static_cast<char>(0x80 | (inCode & 0x3F)));
        } else {
            Put(static_cast<char>(0xF0 | (inCode >> 18)));
            Put(static_cast<char>(0x80 | ((inCode >> 12) & 0x3F)));
            Put(static_cast<char>(0x80 | ((inCode >> 6) & 0x3F)));
            Put(static_cast<char>(0x80 | (inCode & 0x3F)));
        }
    }

    void Put(char inByte) noexcept {
        if (used < sizeof(text) - 2) { // room for the line end
            text[used++] = inByte;
        }
    }

    char text[8192];
    std::size_t used = 0;
};

// Finishes the report and names the test that exceeded the timeout on standard error, with
// calls a signal handler may make; the caller then ends the process with status 124.
void ReportTimeout() noexcept {
    AbortReportOnTimeout();
    SignalSafeLine line;
    line.AppendRunningPath();
    line.Append(" exceeded ");
    line.AppendNumber(state.timeoutSeconds);
    line.Append(" s");
    line.WriteToStandardError();
}

// Runs when the process exits through exit() (or a return from main): an exit while a
// listing or run is in progress came from a test body (or code it called) and is reported
// as such, with everything written so far delivered first. So is one at any other time before
// the host's own ending (from a static initialiser, a factory, a command of a module, a
// destructor): the session did not end as its status would say.
void OnExit() {
    AbortReport("exit", "the process exited while the test was running");
    const char* activity = state.activity;
    if (state.commandRunning == 0 && activity == nullptr) {
        return;
    }
    FlushStandardStreams();
    vaziduze::utility::streams::UTF16Out().flush();
    SignalSafeLine line;
    line.Append("the process exited while ");
    if (state.testRunning != 0) {
        line.AppendRunningPath();
        line.Append(" was running");
    } else if (state.commandRunning != 0) {
        line.Append("a listing or run was in progress");
    } else {
        line.Append(activity);
    }
    line.WriteToStandardError();
    std::_Exit(4);
}

#if !defined(_WIN32)

struct FatalSignal {
    int number;
    const char* name;
};

const FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV (segmentation fault)"},
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGFPE, "SIGFPE (arithmetic exception)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    {SIGABRT, "SIGABRT (aborted)"},
    // What a CI system or a build tool sends to stop a test program that ran too long.
    {SIGTERM, "SIGTERM (terminated)"},
};

// Names the signal and the running test, then lets the signal end the process as it would
// have without the handler (the disposition was reset when the handler was entered).
void OnFatalSignal(int inSignal) {
    SignalSafeLine line;
    const char* name = "a fatal signal";
    for (const FatalSignal& fatal : kFatalSignals) {
        if (fatal.number == inSignal) {
            name = fatal.name;
        }
    }
    line.Append(name);
    AbortReport("signal", name);
    const char* activity = state.activity;
    if (state.testRunning != 0) {
        line.Append(" while ");
        line.AppendRunningPath();
        line.Append(" was running");
    } else if (state.commandRunning == 0 && activity != nullptr) {
        line.Append(" while ");
        line.Append(activity);
    }
    line.WriteToStandardError();
    std::signal(inSignal, SIG_DFL);
    // Delivered when the handler returns; a fault caused by an instruction repeats it anyway.
    std::raise(inSignal);
}

void OnTimeout(int) {
    if (state.testRunning == 0) {
        return;
    }
    ReportTimeout();
    ::_exit(124);
}

void OpenPromptWakePipe() {
    int ends[2] = {-1, -1};
    if (state.promptWakeRead >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    state.promptWakeRead = ends[0];
    state.promptWakeWrite = ends[1];
}

// Makes the prompt's wake pipe readable; usable inside a signal handler.
void WakePrompt() noexcept {
    if (state.promptWakeWrite >= 0) {
        const int savedErrno = errno;
        const char byte = 0;
        // A full pipe is readable already.
        static_cast<void>(::write(state.promptWakeWrite, &byte, 1));
        errno = savedErrno;
    }
}

void DrainPromptWakePipe() noexcept {
    if (state.promptWakeRead >= 0) {
        char bytes[64];
        while (::read(state.promptWakeRead, bytes, sizeof bytes) > 0) {
        }
    }
}

// The first interrupt of a command stops its run after the current test; one at the prompt
// cancels the line; a second one, or one at any other time, ends the process as before.
void OnInterrupt(int inSignal) {
    if (state.atPrompt != 0) {
        // The flag first: whoever sees the pipe readable finds it set.
        state.promptInterrupted = 1;
        Fence();
        WakePrompt();
        return;
    }
    if (state.commandRunning != 0 && state.interrupted == 0) {
        state.interrupted = 1;
        return;
    }
    AbortReport("signal", "SIGINT (interrupt)");
    std::signal(inSignal, SIG_DFL);
    std::raise(inSignal);
}

void Handle(int inSignal, void (*inHandler)(int), int inFlags) {
    struct sigaction action {};
    action.sa_handler = inHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = inFlags;
    sigaction(inSignal, &action, nullptr);
}

// Room for the fatal-signal handler when the stack itself overflowed.
void UseAlternateSignalStack() {
    static char memory[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = memory;
    alternate.ss_size = sizeof(memory);
    sigaltstack(&alternate, nullptr);
}

void ArmTimer(unsigned inSeconds) {
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(inSeconds);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

#else

// The start of the running test case, in milliseconds of the steady clock.
std::atomic<long long> testStart{0};

long long NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Without an interval timer, a thread looks at the running test a few times a second.
void StartWatchdog() {
    std::thread([] {
        const long long limit = static_cast<long long>(state.timeoutSeconds) * 1000;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (state.testRunning != 0 && NowMilliseconds() - testStart.load() > limit) {
                ReportTimeout();
                std::_Exit(124);
            }
        }
    }).detach();
}

#endif

} // namespace

namespace {

// Whether a stream buffer holds output it has not handed on; reads its put area through the
// members every derived class may name.
struct PutArea : std::streambuf {
    static bool HasPendingOutput(std::streambuf& inBuffer) {
        using Pointer = char* (std::streambuf::*)() const;
        const Pointer next = &PutArea::pptr;
        const Pointer base = &PutArea::pbase;
        return (inBuffer.*next)() != (inBuffer.*base)();
    }
};

} // namespace

void FlushStandardStreams() {
    // Both checks are cheap, so that a test that writes nothing costs next to nothing here.
#if defined(__GLIBC__)
    if (__fpending(stdout) != 0) {
        std::fflush(stdout);
    }
#else
    std::fflush(stdout);
#endif
    // Synchronised with the C library (the default), std::cout writes into stdout's buffer
    // and keeps none of its own; otherwise its own buffer is flushed when it holds something.
    std::streambuf* buffer = std::cout.rdbuf();
    if (buffer != nullptr && PutArea::HasPendingOutput(*buffer)) {
        std::cout.flush();
    }
}

RunMonitor::RunMonitor(unsigned inTimeoutSeconds) {
    state.timeoutSeconds = inTimeoutSeconds;
}

// The driver whose context holds the monitor is gone by now: the library terminates first.
RunMonitor::~RunMonitor() = default;

void RunMonitor::Install() {
    std::atexit(&OnExit);
#if !defined(_WIN32)
    UseAlternateSignalStack();
    for (const FatalSignal& fatal : kFatalSignals) {
        Handle(fatal.number, &OnFatalSignal,
               static_cast<int>(SA_ONSTACK | SA_RESETHAND | SA_NODEFER));
    }
    OpenPromptWakePipe();
    Handle(SIGINT, &OnInterrupt, 0);
    if (state.timeoutSeconds != 0) {
        Handle(SIGALRM, &OnTimeout, SA_RESTART);
    }
#else
    if (state.timeoutSeconds != 0) {
        StartWatchdog();
    }
#endif
}

void RunMonitor::WatchExitsFromStartUp() {
    // Install registers the handler again, so that it runs first: the handler returns at once
    // when there is nothing to report, so running twice is harmless.
    std::atexit(&OnExit);
}

void RunMonitor::SetActivity(const char* inActivity) noexcept {
    state.activity = inActivity;
}

void RunMonitor::SetReport(quorunittesting::host::JUnitReport* inReport) noexcept {
    report.store(inReport);
}

void RunMonitor::TestCaseStarted(std::u16string_view inQualifiedPath) {
    // The report first: when the body ends the process, its record is ready.
    if (quorunittesting::host::JUnitReport* open = report.load()) {
        open->TestCaseStarted(inQualifiedPath);
    }
    state.testRunning = 0;
    Fence();
    const std::size_t length =
        inQualifiedPath.size() < kPathCapacity ? inQualifiedPath.size() : kPathCapacity;
    std::memcpy(state.path, inQualifiedPath.data(), length * sizeof(char16_t));
    state.pathLength = length;
    state.pathCut = length < inQualifiedPath.size();
    Fence();
#if !defined(_WIN32)
    state.testRunning = 1;
    if (state.timeoutSeconds != 0) {
        ArmTimer(state.timeoutSeconds);
    }
#else
    testStart.store(NowMilliseconds());
    state.testRunning = 1;
#endif
}

void RunMonitor::TestCaseEnded(const quorunittesting::TestCaseResult& inResult) {
    EndCase(inResult, nullptr);
}

void RunMonitor::TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                                 std::u16string_view inNote) {
    EndCase(inResult, &inNote);
}

void RunMonitor::EndCase(const quorunittesting::TestCaseResult& inResult,
                         const std::u16string_view* inRetryNote) {
#if !defined(_WIN32)
    if (state.timeoutSeconds != 0) {
        ArmTimer(0);
    }
#endif
    state.testRunning = 0;
    if (quorunittesting::host::JUnitReport* open = report.load()) {
        if (inRetryNote != nullptr) {
            open->TestCaseRetried(*inRetryNote);
        } else {
            open->TestCaseEnded(inResult);
        }
    }
    // What the body wrote comes before its log.
    FlushStandardStreams();
    if (state.interrupted != 0) {
        quorunittesting::TestDriver::Instance()->Context().Stop();
    }
}

void RunMonitor::BeginCommand() {
    // Set anew each time: the driver may have been replaced since (a module reloaded).
    quorunittesting::TestDriver::Instance()->Context().SetRunObserver(this);
    state.interrupted = 0;
    Fence();
    state.commandRunning = 1;
}

void RunMonitor::EndCommand() noexcept {
    state.commandRunning = 0;
    state.testRunning = 0;
}

void RunMonitor::BeginPrompt() noexcept {
    state.promptInterrupted = 0;
#if !defined(_WIN32)
    DrainPromptWakePipe();
#endif
    Fence();
    state.atPrompt = 1;
}

void RunMonitor::EndPrompt() noexcept {
    state.atPrompt = 0;
}

bool RunMonitor::TakePromptInterrupt() noexcept {
#if !defined(_WIN32)
    DrainPromptWakePipe();
    Fence();
#endif
    const bool interrupted = state.promptInterrupted != 0;
    state.promptInterrupted = 0;
    return interrupted;
}

int RunMonitor::PromptInterruptDescriptor() noexcept {
    return state.promptWakeRead;
}

bool RunMonitor::TakeInterrupt() noexcept {
    const bool interrupted = state.interrupted != 0;
    state.interrupted = 0;
    return interrupted;
}

} // namespace quorun

#include "RunMonitor.h"

#include "LineOutput.h"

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
#include <thread>

#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace quorun {

namespace {

constexpr std::size_t kPathCapacity = 2048; // UTF-16 units kept of the running test's path

// What the handlers read. Written only outside them, each flag after the data it guards. The
// flags are lock-free atomics, so that a signal handler and a handler on another thread (the
// timeout's watchdog, the console's control handler) read them alike.
struct MonitorState {
    std::atomic<int> commandRunning{0};
    std::atomic<int> testRunning{0};
    std::atomic<int> interrupted{0};
    std::atomic<int> atPrompt{0};
    std::atomic<int> promptInterrupted{0};
    // What the host is doing outside a listing or run, while code of a module may run (null
    // when the host itself is ending).
    std::atomic<const char*> activity{nullptr};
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

// Who may write the report (and the running test's record) now. The run's thread holds it
// while it writes (kWriting) and hands it back with a release store (kOpen); a handler claims
// it (kClaimed) before it finishes the report, so that what it reads is what the run's thread
// published last and nothing is written under it. A handler on another thread waits for the
// end of a write, which is short and takes no lock of the run's thread; a handler that
// interrupted the run's thread takes it over as it is (the report's snapshots cover a write
// cut short). The run's thread then never writes again: the process is ending, or the claim is
// given back (a watchdog that found the test ended).
enum ReportHold : int { kOpen, kWriting, kClaimed };
std::atomic<int> reportHold{kOpen};

void BeginReportWrite() noexcept {
    int expected = kOpen;
    while (!reportHold.compare_exchange_weak(expected, kWriting, std::memory_order_acquire)) {
        expected = kOpen;
        std::this_thread::yield();
    }
}

void EndReportWrite() noexcept {
    reportHold.store(kOpen, std::memory_order_release);
}

// inInterruptedRunThread: the handler runs on the run's thread, which it interrupted (a
// signal, a crash, an exit); otherwise it waits for a write in progress to end.
void ClaimReport(bool inInterruptedRunThread) noexcept {
    for (;;) {
        int held = reportHold.load(std::memory_order_acquire);
        if (held == kClaimed || (held == kWriting && !inInterruptedRunThread)) {
            // Another handler finishes the process, or gives the claim back; or a write ends.
            std::this_thread::yield();
            continue;
        }
        if (reportHold.compare_exchange_weak(held, kClaimed, std::memory_order_acq_rel)) {
            return;
        }
    }
}

[[maybe_unused]] void ReleaseReport() noexcept {
    reportHold.store(kOpen, std::memory_order_release);
}

// The thread that runs the tests, set when the handlers are installed.
#if defined(_WIN32)
std::atomic<DWORD> runThread{0};
bool OnRunThread() noexcept {
    return GetCurrentThreadId() == runThread.load();
}
#else
pthread_t runThread{};
std::atomic<bool> runThreadKnown{false};
bool OnRunThread() noexcept {
    return runThreadKnown.load() && pthread_equal(pthread_self(), runThread) != 0;
}
#endif

// Finishes the report, if there is one, with the running test (if any) as an error. The
// caller holds the claim.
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

#if defined(_WIN32)
// Writes UTF-8 text with nothing but system calls on fixed buffers: to a console as UTF-16
// (WriteConsoleW), so that every character shows and the line ends stay as written; to
// anything else as it is (WriteFile).
void WriteToHandle(HANDLE inHandle, const char* inText, std::size_t inSize) noexcept {
    DWORD mode = 0;
    if (GetConsoleMode(inHandle, &mode)) {
        wchar_t wide[8192];
        const int count = MultiByteToWideChar(CP_UTF8, 0, inText, static_cast<int>(inSize), wide,
                                              static_cast<int>(sizeof wide / sizeof wide[0]));
        DWORD written = 0;
        if (count > 0) {
            WriteConsoleW(inHandle, wide, static_cast<DWORD>(count), &written, nullptr);
        }
        return;
    }
    while (inSize > 0) {
        DWORD written = 0;
        if (!WriteFile(inHandle, inText, static_cast<DWORD>(inSize), &written, nullptr) ||
            written == 0) {
            return;
        }
        inText += written;
        inSize -= written;
    }
}
#endif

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
#if defined(_WIN32)
        WriteToHandle(GetStdHandle(STD_ERROR_HANDLE), text, used);
#else
        std::size_t offset = 0;
        while (offset < used) {
            const ssize_t written = ::write(2, text + offset, used - offset);
            if (written <= 0) {
                if (written < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            offset += static_cast<std::size_t>(written);
        }
#endif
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
    // Registered twice (start-up, then after the modules loaded): the first run does the work.
    static std::atomic<bool> handled{false};
    if (handled.exchange(true)) {
        return;
    }
    ClaimReport(OnRunThread());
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
    ClaimReport(OnRunThread());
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
    ClaimReport(OnRunThread());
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
        WakePrompt();
        return;
    }
    if (state.commandRunning != 0 && state.interrupted == 0) {
        state.interrupted = 1;
        return;
    }
    ClaimReport(OnRunThread());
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

// The start of the running test case, in milliseconds of the steady clock, and how many cases
// have started: written by the run's thread while it holds the report, before testRunning.
std::atomic<long long> testStart{0};
std::atomic<unsigned long long> testsStarted{0};

long long NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How the process ends after a second Ctrl-C or a console close: as Windows ends a console
// process that does not handle the event.
constexpr DWORD kControlExitCode = 0xC000013A; // STATUS_CONTROL_C_EXIT
constexpr DWORD kAbortExitCode = 134;          // as a POSIX shell shows SIGABRT

[[noreturn]] void EndProcess(DWORD inCode) noexcept {
    // Nothing else runs: no exit handler, no module's destructor, no other thread.
    TerminateProcess(GetCurrentProcess(), inCode);
    for (;;) {
        Sleep(INFINITE);
    }
}

// Names what quorun was doing when the process is ended under it: the running test, or what
// the host did outside a listing or run; nothing while the host itself is ending.
void AppendWhile(SignalSafeLine& ioLine) noexcept {
    const char* activity = state.activity;
    if (state.testRunning != 0) {
        ioLine.Append(" while ");
        ioLine.AppendRunningPath();
        ioLine.Append(" was running");
    } else if (state.commandRunning == 0 && activity != nullptr) {
        ioLine.Append(" while ");
        ioLine.Append(activity);
    }
}

// Finishes the report and says so on standard error, then ends the process with inCode. The
// caller holds the claim on the report.
[[noreturn]] void EndUnder(const char* inType, const char* inName, DWORD inCode) noexcept {
    AbortReport(inType, inName);
    SignalSafeLine line;
    line.Append(inName);
    AppendWhile(line);
    line.WriteToStandardError();
    EndProcess(inCode);
}

struct ExceptionName {
    DWORD code;
    const char* name;
};

const ExceptionName kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION (access violation)"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR (in-page error)"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION (noncontinuable exception)"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION (invalid disposition)"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED (array bounds exceeded)"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND (floating-point denormal operand)"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO (floating-point division by zero)"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT (floating-point inexact result)"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION (floating-point invalid operation)"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW (floating-point overflow)"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK (floating-point stack check)"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW (floating-point underflow)"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO (integer division by zero)"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW (integer overflow)"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION (privileged instruction)"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW (stack overflow)"},
    {0xC0000374, "STATUS_HEAP_CORRUPTION (heap corruption)"},
    {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN (stack buffer overrun)"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT (misaligned data)"},
    {0x80000003, "EXCEPTION_BREAKPOINT (breakpoint)"},
    {0x80000004, "EXCEPTION_SINGLE_STEP (single step)"},
};

// An exception that nothing handled, on any thread: named on standard error and in the report,
// and the process ends with its code, as it would have without quorun.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* inException) {
    const DWORD code = inException->ExceptionRecord->ExceptionCode;
    // A code without a name: "exception 0x" and its eight hexadecimal digits.
    char unnamed[] = "exception 0x00000000 (unhandled exception)";
    const char* name = unnamed;
    for (const ExceptionName& known : kExceptionNames) {
        if (known.code == code) {
            name = known.name;
        }
    }
    if (name == unnamed) {
        static const char kHex[] = "0123456789ABCDEF";
        for (int digit = 0; digit < 8; ++digit) {
            unnamed[12 + digit] = kHex[(code >> (28 - 4 * digit)) & 0xF];
        }
    }
    ClaimReport(OnRunThread());
    EndUnder("exception", name, code);
}

// abort(), also from std::terminate: the C runtime raises SIGABRT first.
void OnAbort(int) {
    ClaimReport(OnRunThread());
    EndUnder("signal", "SIGABRT (aborted)", kAbortExitCode);
}

// Runs on a thread of its own, made for the event. The first Ctrl-C or Ctrl-Break of a command
// stops its run after the current test; one at the prompt cancels the line; a second one, one
// at any other time, or a console that closes finishes the report and ends the process.
BOOL WINAPI OnConsoleEvent(DWORD inEvent) {
    const bool interrupt = inEvent == CTRL_C_EVENT || inEvent == CTRL_BREAK_EVENT;
    if (interrupt && state.atPrompt != 0) {
        state.promptInterrupted = 1;
        return TRUE;
    }
    if (interrupt && state.commandRunning != 0 && state.interrupted.exchange(1) == 0) {
        return TRUE;
    }
    const char* name = "CTRL_CLOSE_EVENT (the console was closed)";
    if (inEvent == CTRL_C_EVENT) {
        name = state.commandRunning != 0 ? "CTRL_C_EVENT (a second interrupt)"
                                         : "CTRL_C_EVENT (interrupt)";
    } else if (inEvent == CTRL_BREAK_EVENT) {
        name = state.commandRunning != 0 ? "CTRL_BREAK_EVENT (a second interrupt)"
                                         : "CTRL_BREAK_EVENT (interrupt)";
    } else if (inEvent != CTRL_CLOSE_EVENT) {
        return FALSE; // logoff and shutdown: the next handler, or the system's default
    }
    ClaimReport(false);
    EndUnder("interrupt", name, kControlExitCode);
}

// Room for the exception filter on the run's thread after its stack overflowed.
void GuaranteeStackForTheFilter() {
    ULONG size = 256 * 1024;
    SetThreadStackGuarantee(&size);
}

// Makes quorun's filter, abort handler and console handler the ones in force (the console
// handler first in the list, and Ctrl-C not ignored); true when a test body had replaced the
// filter or the abort handler.
bool InstallCrashAndConsoleHandlers() {
    const LPTOP_LEVEL_EXCEPTION_FILTER filter =
        SetUnhandledExceptionFilter(&OnUnhandledException);
    void (*const abortHandler)(int) = std::signal(SIGABRT, &OnAbort);
    SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    return filter != &OnUnhandledException || abortHandler != &OnAbort;
}

// Without an interval timer, a thread looks at the running test a few times a second. It
// claims the report before it ends the process, and gives the claim back when the test ended
// in the meantime.
void StartWatchdog() {
    std::thread([] {
        const long long limit = static_cast<long long>(state.timeoutSeconds) * 1000;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const unsigned long long started = testsStarted.load();
            if (state.testRunning == 0 || NowMilliseconds() - testStart.load() <= limit) {
                continue;
            }
            ClaimReport(false);
            if (state.testRunning != 0 && testsStarted.load() == started) {
                ReportTimeout();
                EndProcess(124);
            }
            ReleaseReport();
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

ReportWriteScope::ReportWriteScope() noexcept {
    BeginReportWrite();
}

ReportWriteScope::~ReportWriteScope() {
    EndReportWrite();
}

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
#if defined(_WIN32)
    runThread.store(GetCurrentThreadId());
#else
    runThread = pthread_self();
    runThreadKnown.store(true);
#endif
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
    GuaranteeStackForTheFilter();
    InstallCrashAndConsoleHandlers();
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
    const ReportWriteScope writing;
    report.store(inReport);
}

void RunMonitor::TestCaseStarted(std::u16string_view inQualifiedPath) {
    const ReportWriteScope writing;
    // The report first: when the body ends the process, its record is ready.
    if (quorunittesting::host::JUnitReport* open = report.load()) {
        open->TestCaseStarted(inQualifiedPath);
    }
    state.testRunning = 0;
    const std::size_t length =
        inQualifiedPath.size() < kPathCapacity ? inQualifiedPath.size() : kPathCapacity;
    std::memcpy(state.path, inQualifiedPath.data(), length * sizeof(char16_t));
    state.pathLength = length;
    state.pathCut = length < inQualifiedPath.size();
#if !defined(_WIN32)
    state.testRunning = 1;
    if (state.timeoutSeconds != 0) {
        ArmTimer(state.timeoutSeconds);
    }
#else
    testsStarted.fetch_add(1);
    testStart.store(NowMilliseconds());
    state.testRunning = 1;
#endif
}

void RunMonitor::TestCaseEnded(const quorunittesting::TestCaseResult& inResult) {
#if !defined(_WIN32)
    if (state.timeoutSeconds != 0) {
        ArmTimer(0);
    }
#endif
    {
        const ReportWriteScope writing;
        state.testRunning = 0;
        if (quorunittesting::host::JUnitReport* open = report.load()) {
            open->TestCaseEnded(inResult);
        }
    }
#if defined(_WIN32)
    // Before the next case: a body may have put handlers of its own in place of quorun's.
    if (InstallCrashAndConsoleHandlers()) {
        vaziduze::UTF16String message(inResult.qualifiedPath.data(),
                                      inResult.qualifiedPath.size());
        message += u" replaced quorun's crash or console handlers; they are installed again";
        WriteDiagnostic(vaziduze::utility::streams::UTF16Err(), message);
    }
#endif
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
    state.atPrompt = 1;
}

void RunMonitor::EndPrompt() noexcept {
    state.atPrompt = 0;
}

bool RunMonitor::TakePromptInterrupt() noexcept {
#if !defined(_WIN32)
    DrainPromptWakePipe();
#endif
    return state.promptInterrupted.exchange(0) != 0;
}

int RunMonitor::PromptInterruptDescriptor() noexcept {
    return state.promptWakeRead;
}

bool RunMonitor::TakeInterrupt() noexcept {
    return state.interrupted.exchange(0) != 0;
}

} // namespace quorun

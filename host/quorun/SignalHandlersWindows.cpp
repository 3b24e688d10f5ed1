// The run monitor's handlers on Windows: an exception filter for the exceptions nothing handles
// (a crash), a vectored handler that hands a stack overflow to a thread with a stack of its own,
// the C runtime's SIGABRT (abort, std::terminate), the console's control handler (Ctrl-C,
// Ctrl-Break, a closed console) and the watchdog thread for the timeout. Each of them reads only
// what the run's thread published, claims the report before it finishes it, allocates nothing,
// takes no lock and writes with WriteFile or WriteConsoleW; then it ends the process with
// TerminateProcess, so that no exit handler or module destructor runs under it.

#include "SignalHandlers.h"

#include "ExceptionCodeText.h"
#include "SignalSafeLine.h"
#include "TimeoutWatchdog.h"

#include "WindowsApi.h"

#include <quorunittesting/host/CaseOutcome.h>

#include <atomic>
#include <csignal>

namespace quorun {

using quorunittesting::host::CaseOutcomeKind;
using quorunittesting::host::CaseOutcomeName;
using quorunittesting::host::SignalName;

namespace {

// How the process ends after a second Ctrl-C or Ctrl-Break, or when its console closes: as
// Windows ends a console process that does not handle the event.
constexpr DWORD kControlExitCode = 0xC000013A; // STATUS_CONTROL_C_EXIT
// abort(): as a POSIX shell shows a process that SIGABRT ended (the C runtime's own status, 3,
// is quorun's "a run selected nothing").
constexpr DWORD kAbortExitCode = 134;
constexpr DWORD kTimeoutExitCode = 124;
// The stack kept for the exception filter on the run's thread once its stack overflowed.
constexpr ULONG kStackGuarantee = 64 * 1024;

[[noreturn]] void EndProcess(DWORD inCode) noexcept {
    // Nothing else runs: no exit handler, no module's destructor, no other thread.
    TerminateProcess(GetCurrentProcess(), inCode);
    for (;;) {
        Sleep(INFINITE);
    }
}

// Claims the report, finishes it with the running test as an error of inType named inName,
// names the cause and what quorun was doing on standard error, and ends the process with
// inCode. inInterruptedRunThread: the caller stopped the run's thread where it was (a crash or
// abort on it).
[[noreturn]] void EndUnder(const char* inType, const char* inName, DWORD inCode,
                           bool inInterruptedRunThread) noexcept {
    SignalSafeLine line;
    line.Append(inName);
    if (MonitorState* state = MonitorState::Current()) {
        state->ClaimReport(inInterruptedRunThread);
        // As %ERRORLEVEL% shows it: a code above 0x7FFFFFFF is a negative number.
        state->AbortReport(inType, inName, static_cast<int>(inCode));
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
    EndProcess(inCode);
}

bool OnRunThread() noexcept {
    const MonitorState* state = MonitorState::Current();
    return state != nullptr && state->OnRunThread();
}

// An exception that nothing handled, on any thread: it ends the process with its code, as it
// would have without quorun.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* inException) {
    const DWORD code = inException->ExceptionRecord->ExceptionCode;
    char unnamed[quorunittesting::host::kUnnamedExceptionSize];
    EndUnder(CaseOutcomeName(CaseOutcomeKind::Exception),
             quorunittesting::host::ExceptionCodeText(code, unnamed), code, OnRunThread());
}

// A stack overflow leaves too little stack for the filter (and for the system's search of the
// frames' handlers, which comes first): the overflowing thread hands the crash to a thread
// that waits for it with a stack of its own, and waits for the end.
struct StackOverflowHandOver {
    HANDLE arrived = nullptr; // an event, set when a crash is handed over
    std::atomic<bool> fromRunThread{false};
};
StackOverflowHandOver handOver;

LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* inException) {
    if (inException->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW ||
        handOver.arrived == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    handOver.fromRunThread.store(OnRunThread());
    SetEvent(handOver.arrived);
    for (;;) {
        Sleep(INFINITE);
    }
}

DWORD WINAPI ReportHandedOverCrash(void*) {
    WaitForSingleObject(handOver.arrived, INFINITE);
    EndUnder(CaseOutcomeName(CaseOutcomeKind::Exception),
             "EXCEPTION_STACK_OVERFLOW (stack overflow)", EXCEPTION_STACK_OVERFLOW,
             handOver.fromRunThread.load());
}

// abort(), also from std::terminate: the C runtime raises SIGABRT first, on the aborting thread.
void OnAbort(int) {
    EndUnder(CaseOutcomeName(CaseOutcomeKind::Signal), SignalName(SIGABRT), kAbortExitCode,
             OnRunThread());
}

// Runs on a thread of its own, made for the event. The first Ctrl-C or Ctrl-Break of a
// listing or run stops it after the current test; one at the prompt cancels the line; a second
// one abandons an isolated run (the session goes on); a second one of a run in this process,
// one at any other time, or a console that closes finishes the report and ends the process. Logoff
// and shutdown reach services only: left to the next handler.
BOOL WINAPI OnConsoleEvent(DWORD inEvent) {
    MonitorState* state = MonitorState::Current();
    const bool interrupt = inEvent == CTRL_C_EVENT || inEvent == CTRL_BREAK_EVENT;
    if (!interrupt && inEvent != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    if (interrupt && state != nullptr && state->atPrompt != 0) {
        state->promptInterrupted = 1;
        return TRUE;
    }
    const bool commandRunning = state != nullptr && state->commandRunning != 0;
    if (interrupt && commandRunning && state->interrupted.exchange(1) == 0) {
        return TRUE;
    }
    if (interrupt && state != nullptr &&
        ((commandRunning && state->AbandonIsolatedRun()) || state->PassesOverInterrupts())) {
        return TRUE;
    }
    const char* name = "CTRL_CLOSE_EVENT (the console was closed)";
    if (inEvent == CTRL_C_EVENT) {
        name = commandRunning ? "CTRL_C_EVENT (a second interrupt)" : "CTRL_C_EVENT (interrupt)";
    } else if (inEvent == CTRL_BREAK_EVENT) {
        name = commandRunning ? "CTRL_BREAK_EVENT (a second interrupt)"
                              : "CTRL_BREAK_EVENT (interrupt)";
    }
    EndUnder(CaseOutcomeName(CaseOutcomeKind::Interrupt), name, kControlExitCode, false);
}

// Called by the watchdog's thread when the running test exceeded the timeout: the run's
// thread is inside the test body, where the watchdog took the case.
void EndOnTimeout() noexcept {
    if (MonitorState* state = MonitorState::Current()) {
        state->ClaimReport(false);
        state->ReportTimeout();
    }
    EndProcess(kTimeoutExitCode);
}

// Makes quorun's filter, abort handler and console handler the ones in force, the console
// handler first in the list and Ctrl-C not ignored; true when the filter or the abort handler
// had been replaced.
bool PutHandlersInForce() noexcept {
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(&OnUnhandledException);
    void (*const abortHandler)(int) = std::signal(SIGABRT, &OnAbort);
    SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    return filter != &OnUnhandledException || abortHandler != &OnAbort;
}

// Writes the bytes to a console as UTF-16, so that every character shows and the line ends stay
// as written; false when inHandle is not a console.
bool WriteToConsole(HANDLE inHandle, const char* inBytes, std::size_t inSize) noexcept {
    DWORD mode = 0;
    if (!GetConsoleMode(inHandle, &mode)) {
        return false;
    }
    wchar_t wide[8192];
    const int count = MultiByteToWideChar(CP_UTF8, 0, inBytes, static_cast<int>(inSize), wide,
                                          static_cast<int>(sizeof wide / sizeof wide[0]));
    DWORD written = 0;
    if (count > 0) {
        WriteConsoleW(inHandle, wide, static_cast<DWORD>(count), &written, nullptr);
    }
    return true;
}

} // namespace

struct SignalHandlers::Platform {
    std::unique_ptr<TimeoutWatchdog> watchdog; // when there is a timeout
    bool installed = false;
};

SignalHandlers::SignalHandlers(MonitorState& inState)
    : state(inState), platform(std::make_unique<Platform>()) {}

SignalHandlers::~SignalHandlers() {
    platform->watchdog.reset();
}

void SignalHandlers::InstallFatalSignals() {
    if (handOver.arrived == nullptr) {
        // Kept for the whole process, since the handlers are.
        handOver.arrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        const HANDLE reporter =
            handOver.arrived != nullptr
                ? CreateThread(nullptr, 0, &ReportHandedOverCrash, nullptr, 0, nullptr)
                : nullptr;
        if (reporter != nullptr) {
            CloseHandle(reporter);
            AddVectoredExceptionHandler(1, &OnStackOverflow);
        }
    }
    ULONG guarantee = kStackGuarantee;
    SetThreadStackGuarantee(&guarantee);
    PutHandlersInForce();
}

void SignalHandlers::Install() {
    // Again: a module's initialiser may have replaced one.
    InstallFatalSignals();
    if (state.timeoutSeconds != 0 && !platform->watchdog) {
        platform->watchdog = std::make_unique<TimeoutWatchdog>(state.timeoutSeconds, &EndOnTimeout);
        platform->watchdog->Start();
    }
    platform->installed = true;
}

bool SignalHandlers::InstallAgain() noexcept {
    return platform->installed && PutHandlersInForce();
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

void SignalHandlers::DrainPromptWake() noexcept {}

int SignalHandlers::PromptWakeDescriptor() const noexcept {
    return -1;
}

void WriteToStandardError(const char* inBytes, std::size_t inSize) noexcept {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE ||
        WriteToConsole(error, inBytes, inSize)) {
        return;
    }
    while (inSize > 0) {
        DWORD written = 0;
        if (!WriteFile(error, inBytes, static_cast<DWORD>(inSize), &written, nullptr) ||
            written == 0) {
            return;
        }
        inBytes += written;
        inSize -= written;
    }
}

} // namespace quorun

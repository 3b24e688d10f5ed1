// The worker's channel on Windows: the two pipe handles WorkerProcessWindows.cpp lets it
// inherit, named by their values.
#include "WorkerChannel.h"

#include "WindowsApi.h"

#include "WorkerProtocol.h"
#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace quorunittesting {
namespace host {
namespace worker_channel {

namespace {

HANDLE commands = nullptr;
HANDLE records = nullptr;

// A handle value at ioText, up to inEnd (the byte that ends it); null when there is none.
HANDLE HandleAt(const char*& ioText, char inEnd) noexcept {
    std::uintptr_t value = 0;
    const char* start = ioText;
    while (*ioText >= '0' && *ioText <= '9' && ioText - start < 19) {
        value = value * 10 + static_cast<std::uintptr_t>(*ioText - '0');
        ++ioText;
    }
    if (ioText == start || *ioText != inEnd) {
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(value);
}

// An exception nothing handled ends the worker with its code at once, as it would end a
// program without a debugger, but without the system's report or a debugger's start.
LONG WINAPI EndOnException(EXCEPTION_POINTERS* inException) {
    TerminateProcess(GetCurrentProcess(), inException->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// abort() and std::terminate end the worker at once with kAbortStatus, without the C runtime's
// message.
void EndOnAbort(int) {
    TerminateProcess(GetCurrentProcess(), kAbortStatus);
}

// inHandle at a new value, not inherited, or inHandle itself (made not inherited) where it cannot
// be copied; the caller closes inHandle when the copy differs.
HANDLE FreshCopy(HANDLE inHandle) noexcept {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), inHandle, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
        SetHandleInformation(inHandle, HANDLE_FLAG_INHERIT, 0);
        return inHandle;
    }
    return copy;
}

// The body closed or replaced a handle of the channel: nothing it sends can be trusted from
// now on. The record stream is closed, so that the session sees it end while the worker lives,
// and the worker waits to be ended (by the session, or with it through the job it runs in).
[[noreturn]] void Broken() noexcept {
    CloseHandle(records);
    CloseHandle(commands);
    for (;;) {
        Sleep(INFINITE);
    }
}

// Ctrl-C and Ctrl-Break are the session's: it stops the run, or ends the workers.
BOOL WINAPI IgnoreInterrupt(DWORD inEvent) {
    return inEvent == CTRL_C_EVENT || inEvent == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

} // namespace

bool Open(const char* inArgument) noexcept {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(EndOnException);
    // Room for the filter once the stack has overflowed.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
    std::signal(SIGABRT, &EndOnAbort);
    // A body's line ends reach the standard streams as it wrote them, as in the session, whose
    // streams write their own CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const char* text = inArgument;
    commands = HandleAt(text, ':');
    if (commands == nullptr) {
        return false;
    }
    ++text;
    records = HandleAt(text, '\0');
    if (records == nullptr) {
        return false;
    }
    // The channel moves to handle values of its own, not inherited: a process a body starts
    // does not hold the session's pipes open, and a body that writes to or closes the values it
    // read from the command line does not touch them. Both are copied before either value is
    // freed, so neither copy takes a value the command line names.
    const HANDLE givenCommands = commands;
    const HANDLE givenRecords = records;
    commands = FreshCopy(givenCommands);
    records = FreshCopy(givenRecords);
    if (commands != givenCommands) {
        CloseHandle(givenCommands);
    }
    if (records != givenRecords) {
        CloseHandle(givenRecords);
    }
    return true;
}

void Send(const std::string& inRecord) noexcept {
    const char* data = inRecord.data();
    std::size_t left = inRecord.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD wanted = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
        if (WriteFile(records, data, wanted, &written, nullptr) == 0) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                error == ERROR_PIPE_NOT_CONNECTED) {
                Quit(2); // the session is gone
            }
            Broken();
        }
        if (written == 0) {
            Broken();
        }
        data += written;
        left -= written;
    }
}

std::size_t Receive(unsigned char* outBuffer, std::size_t inSize) noexcept {
    DWORD got = 0;
    const DWORD wanted = inSize > (1u << 20) ? (1u << 20) : static_cast<DWORD>(inSize);
    if (ReadFile(commands, outBuffer, wanted, &got, nullptr) == 0) {
        if (GetLastError() != ERROR_BROKEN_PIPE) {
            Broken();
        }
        return 0; // the session closed the commands: no more cases
    }
    return got;
}

std::uint64_t OutputEnd() noexcept {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    LARGE_INTEGER position{};
    LARGE_INTEGER none{};
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        GetFileType(output) != FILE_TYPE_DISK ||
        SetFilePointerEx(output, none, &position, FILE_CURRENT) == 0) {
        return protocol::kNoOffset;
    }
    return static_cast<std::uint64_t>(position.QuadPart);
}

bool ModuleFile(const char* inArgument, std::string& outFile) {
    vaziduze::UTF16String units;
    if (!protocol::DecodeArgument(inArgument, units) || units.empty()) {
        return false;
    }
    try {
        const std::wstring wide(units.begin(), units.end());
        // In the narrow form the module set reads back into this path.
        outFile = std::filesystem::path(wide).string();
    } catch (...) {
        return false;
    }
    return true;
}

void Quit(int inStatus) noexcept {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(inStatus));
    for (;;) {
        Sleep(INFINITE);
    }
}

} // namespace worker_channel
} // namespace host
} // namespace quorunittesting

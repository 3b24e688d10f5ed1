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
    // A process a body starts does not hold the session's pipes open.
    SetHandleInformation(commands, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(records, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void Send(const std::string& inRecord) noexcept {
    const char* data = inRecord.data();
    std::size_t left = inRecord.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD wanted = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
        if (WriteFile(records, data, wanted, &written, nullptr) == 0 || written == 0) {
            Quit(2);
        }
        data += written;
        left -= written;
    }
}

std::size_t Receive(unsigned char* outBuffer, std::size_t inSize) noexcept {
    DWORD got = 0;
    const DWORD wanted = inSize > (1u << 20) ? (1u << 20) : static_cast<DWORD>(inSize);
    if (ReadFile(commands, outBuffer, wanted, &got, nullptr) == 0) {
        return 0;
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

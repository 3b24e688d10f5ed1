// The report's system calls on Windows. The file is a handle written with WriteFile at explicit
// offsets (the descriptor only carries it), so that a write from a crash, timeout or console
// handler is one system call that no C runtime lock or shared file position stands in the way
// of.
#include "ReportSystem.h"

#include "WindowsApi.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <io.h>

namespace quorunittesting {
namespace host {
namespace report_system {

namespace {

// The errno value nearest to a system error, for the messages shown with strerror.
int ErrnoOf(DWORD inError) noexcept {
    switch (inError) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    default:
        return EIO;
    }
}

HANDLE HandleOf(int inDescriptor) noexcept {
    return reinterpret_cast<HANDLE>(_get_osfhandle(inDescriptor));
}

bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& inFile, DWORD inStandardHandle) {
    const HANDLE other = GetStdHandle(inStandardHandle);
    BY_HANDLE_FILE_INFORMATION otherFile{};
    if (other == nullptr || other == INVALID_HANDLE_VALUE || GetFileType(other) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(other, &otherFile)) {
        return false;
    }
    return otherFile.dwVolumeSerialNumber == inFile.dwVolumeSerialNumber &&
           otherFile.nFileIndexHigh == inFile.nFileIndexHigh &&
           otherFile.nFileIndexLow == inFile.nFileIndexLow;
}

const char kNotSeekable[] = "it cannot be written at any offset (a pipe or a terminal)";

} // namespace

std::string MachineName() {
    const char* computer = std::getenv("COMPUTERNAME");
    return computer != nullptr ? computer : "";
}

std::tm UniversalTime(std::time_t inTime) {
    std::tm parts{};
    if (inTime == static_cast<std::time_t>(-1) || gmtime_s(&parts, &inTime) != 0) {
        parts = std::tm{};
        parts.tm_year = 70; // the start of the epoch
        parts.tm_mday = 1;
    }
    return parts;
}

std::int64_t MonotonicMicroseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int OpenForWriting(const char* inPath) {
    const std::filesystem::path file(inPath);
    // Not inherited by the processes a test starts.
    const HANDLE opened = CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(opened);
        errno = EMFILE;
    }
    return descriptor;
}

const char* UnopenableReason(const char*, int) {
    return nullptr;
}

// A report is patched in place, so it needs a file that can be written at any offset; and a
// file that is also a standard stream would be overwritten under the text written there (or
// cut before it was read). A character device that is not a console (NUL) takes a report like
// any file.
const char* UnfitReason(int inDescriptor, bool& outRegular) {
    const HANDLE file = HandleOf(inDescriptor);
    const DWORD type = GetFileType(file);
    outRegular = type == FILE_TYPE_DISK;
    DWORD mode = 0;
    if (type == FILE_TYPE_PIPE || (type == FILE_TYPE_CHAR && GetConsoleMode(file, &mode))) {
        return kNotSeekable;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!outRegular || !GetFileInformationByHandle(file, &information)) {
        return nullptr; // the writes will tell
    }
    if (IsSameFile(information, STD_OUTPUT_HANDLE)) {
        return "it is the same file as standard output";
    }
    if (IsSameFile(information, STD_ERROR_HANDLE)) {
        return "it is the same file as standard error";
    }
    if (IsSameFile(information, STD_INPUT_HANDLE)) {
        return "it is the same file as standard input";
    }
    return nullptr;
}

long long WriteOnce(int inDescriptor, std::uint64_t inOffset, const char* inData,
                    std::size_t inSize) noexcept {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(inOffset);
    at.OffsetHigh = static_cast<DWORD>(inOffset >> 32);
    const DWORD chunk = inSize > 0x40000000 ? 0x40000000 : static_cast<DWORD>(inSize);
    DWORD written = 0;
    if (!WriteFile(HandleOf(inDescriptor), inData, chunk, &written, &at)) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    return written;
}

int Truncate(int inDescriptor, std::uint64_t inSize) noexcept {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(inSize);
    if (!SetFileInformationByHandle(HandleOf(inDescriptor), FileEndOfFileInfo, &end, sizeof end)) {
        return ErrnoOf(GetLastError());
    }
    return 0;
}

void Close(int inDescriptor) noexcept {
    _close(inDescriptor); // closes the handle too
}

} // namespace report_system
} // namespace host
} // namespace quorunittesting

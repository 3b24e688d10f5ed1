// The report file on Windows: a handle written with WriteFile at explicit offsets, so that a
// write from a crash, timeout or console handler is one system call that no C runtime lock or
// shared file position stands in the way of.
#include "ReportFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace quorunittesting {
namespace host {

namespace {

// The errno value nearest to a system error, for the messages the host shows with strerror.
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

// Why the open file cannot hold a report, or null when it can. A report is patched in place,
// so it needs a file that can be written at any offset; and a file that is also a standard
// stream would be overwritten under the text written there (or cut before it was read). A
// character device that is not a console (NUL) takes a report like any file.
const char* UnfitReason(HANDLE inFile, bool& outRegular) {
    const DWORD type = GetFileType(inFile);
    outRegular = type == FILE_TYPE_DISK;
    if (type == FILE_TYPE_PIPE) {
        return "it cannot be written at any offset (a pipe or a terminal)";
    }
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR && GetConsoleMode(inFile, &mode)) {
        return "it cannot be written at any offset (a pipe or a terminal)";
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (!outRegular || !GetFileInformationByHandle(inFile, &file)) {
        return nullptr; // the writes will tell
    }
    if (IsSameFile(file, STD_OUTPUT_HANDLE)) {
        return "it is the same file as standard output";
    }
    if (IsSameFile(file, STD_ERROR_HANDLE)) {
        return "it is the same file as standard error";
    }
    if (IsSameFile(file, STD_INPUT_HANDLE)) {
        return "it is the same file as standard input";
    }
    return nullptr;
}

[[noreturn]] void Refuse(const std::string& inPath, const char* inReason) {
    throw std::runtime_error("cannot write the report '" + inPath + "': " + inReason);
}

} // namespace

ReportFile::ReportFile(const std::string& inPath) : path(inPath) {
    const std::filesystem::path file(inPath);
    // Not truncated yet: the file is checked first. Not inherited by the processes a test
    // starts.
    const HANDLE opened = CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        Refuse(inPath, std::strerror(ErrnoOf(GetLastError())));
    }
    handle = opened;
    if (const char* reason = UnfitReason(opened, regular)) {
        CloseHandle(opened);
        Refuse(inPath, reason);
    }
    Truncate(0);
    if (firstError != 0) {
        CloseHandle(opened);
        Refuse(inPath, std::strerror(firstError));
    }
}

ReportFile::~ReportFile() {
    CloseHandle(static_cast<HANDLE>(handle));
}

void ReportFile::WriteAt(std::uint64_t inOffset, const char* inData, std::size_t inSize) noexcept {
    if (firstError != 0) {
        return;
    }
    while (inSize > 0) {
        const DWORD chunk = inSize > 0x40000000 ? 0x40000000 : static_cast<DWORD>(inSize);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(inOffset);
        at.OffsetHigh = static_cast<DWORD>(inOffset >> 32);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle), inData, chunk, &written, &at)) {
            Remember(ErrnoOf(GetLastError()));
            return;
        }
        if (written == 0) {
            Remember(ENOSPC);
            return;
        }
        inOffset += written;
        inData += written;
        inSize -= written;
        writtenEnd = inOffset > writtenEnd ? inOffset : writtenEnd;
    }
}

void ReportFile::Truncate(std::uint64_t inSize) noexcept {
    if (firstError != 0 && inSize > writtenEnd) {
        inSize = writtenEnd; // never grown over the bytes that did not reach the file
    }
    if (!regular) {
        return; // a device such as NUL has no size to cut
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(inSize);
    if (!SetFileInformationByHandle(static_cast<HANDLE>(handle), FileEndOfFileInfo, &end,
                                    sizeof end)) {
        Remember(ErrnoOf(GetLastError()));
    }
}

void ReportFile::Remember(int inError) noexcept {
    if (firstError == 0) {
        firstError = inError;
    }
}

} // namespace host
} // namespace quorunittesting

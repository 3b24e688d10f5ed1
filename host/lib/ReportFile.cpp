#include "ReportFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorunittesting {
namespace host {

namespace {

int OpenForWriting(const char* inPath) {
#if defined(_WIN32)
    return _open(inPath, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    // Not truncated yet: the file is checked first. Without blocking, so that a named pipe
    // with no reader is refused at once instead of waiting for one (ENXIO); the file is made
    // blocking again for the writes.
    const int descriptor =
        open(inPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (descriptor >= 0) {
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags != -1) {
            fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    return descriptor;
#endif
}

#if !defined(_WIN32)
const char kNotSeekable[] = "it cannot be written at any offset (a pipe or a terminal)";

bool IsSameFile(const struct stat& inFile, int inDescriptor) {
    struct stat other {};
    return fstat(inDescriptor, &other) == 0 && other.st_dev == inFile.st_dev &&
           other.st_ino == inFile.st_ino;
}

// Why the open file at inDescriptor cannot hold a report, or null when it can. A report is
// patched in place, so it needs a file that can be written at any offset; and a file that is
// also a standard stream would be overwritten under the text written there (or cut before its
// lines were read).
const char* UnfitReason(int inDescriptor, bool& outRegular) {
    struct stat file {};
    if (fstat(inDescriptor, &file) != 0) {
        return nullptr; // the writes will tell
    }
    outRegular = S_ISREG(file.st_mode);
    if (outRegular) {
        if (IsSameFile(file, STDOUT_FILENO)) {
            return "it is the same file as standard output";
        }
        if (IsSameFile(file, STDERR_FILENO)) {
            return "it is the same file as standard error";
        }
        if (IsSameFile(file, STDIN_FILENO)) {
            return "it is the same file as standard input";
        }
        return nullptr;
    }
    if (lseek(inDescriptor, 0, SEEK_CUR) < 0) {
        return kNotSeekable;
    }
    return nullptr;
}
#endif

// Writes at inOffset; the count written, or -1 with errno set.
long long WriteOnce(int inDescriptor, std::uint64_t inOffset, const char* inData,
                    std::size_t inSize) {
#if defined(_WIN32)
    if (_lseeki64(inDescriptor, static_cast<long long>(inOffset), SEEK_SET) < 0) {
        return -1;
    }
    return _write(inDescriptor, inData, static_cast<unsigned>(inSize));
#else
    return pwrite(inDescriptor, inData, inSize, static_cast<off_t>(inOffset));
#endif
}

} // namespace

ReportFile::ReportFile(const std::string& inPath) : path(inPath) {
    descriptor = OpenForWriting(inPath.c_str());
#if !defined(_WIN32)
    if (descriptor < 0 && errno == ENXIO) {
        // A named pipe that nobody reads (or a device that is not there): neither can hold a
        // report.
        struct stat file {};
        if (stat(inPath.c_str(), &file) == 0 && S_ISFIFO(file.st_mode)) {
            throw std::runtime_error("cannot write the report '" + inPath + "': " + kNotSeekable);
        }
        errno = ENXIO;
    }
#endif
    if (descriptor < 0) {
        throw std::runtime_error("cannot write the report '" + inPath +
                                 "': " + std::strerror(errno));
    }
#if !defined(_WIN32)
    if (const char* reason = UnfitReason(descriptor, regular)) {
        close(descriptor);
        throw std::runtime_error("cannot write the report '" + inPath + "': " + reason);
    }
    Truncate(0);
    if (firstError != 0) {
        const int error = firstError;
        close(descriptor);
        throw std::runtime_error("cannot write the report '" + inPath +
                                 "': " + std::strerror(error));
    }
#endif
}

ReportFile::~ReportFile() {
#if defined(_WIN32)
    _close(descriptor);
#else
    close(descriptor);
#endif
}

void ReportFile::WriteAt(std::uint64_t inOffset, const char* inData, std::size_t inSize) noexcept {
    if (firstError != 0) {
        return;
    }
    while (inSize > 0) {
        const long long written = WriteOnce(descriptor, inOffset, inData, inSize);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            Remember(written < 0 ? errno : ENOSPC);
            return;
        }
        inOffset += static_cast<std::uint64_t>(written);
        inData += written;
        inSize -= static_cast<std::size_t>(written);
        writtenEnd = inOffset > writtenEnd ? inOffset : writtenEnd;
    }
}

void ReportFile::Truncate(std::uint64_t inSize) noexcept {
    if (firstError != 0 && inSize > writtenEnd) {
        inSize = writtenEnd; // never grown over the bytes that did not reach the file
    }
#if defined(_WIN32)
    const int result = _chsize_s(descriptor, static_cast<long long>(inSize));
    if (result != 0) {
        Remember(result);
    }
#else
    if (!regular) {
        return; // a device such as /dev/null has no size to cut
    }
    while (ftruncate(descriptor, static_cast<off_t>(inSize)) != 0) {
        if (errno != EINTR) {
            Remember(errno);
            return;
        }
    }
#endif
}

void ReportFile::Remember(int inError) noexcept {
    if (firstError == 0) {
        firstError = inError;
    }
}

} // namespace host
} // namespace quorunittesting

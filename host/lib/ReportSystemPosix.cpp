#include "ReportSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quorunittesting {
namespace host {
namespace report_system {

namespace {

const char kNotSeekable[] = "it cannot be written at any offset (a pipe or a terminal)";

bool IsSameFile(const struct stat& inFile, int inDescriptor) {
    struct stat other {};
    return fstat(inDescriptor, &other) == 0 && other.st_dev == inFile.st_dev &&
           other.st_ino == inFile.st_ino;
}

} // namespace

std::string MachineName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::tm UniversalTime(std::time_t inTime) {
    std::tm parts{};
    if (inTime == static_cast<std::time_t>(-1) || gmtime_r(&inTime, &parts) == nullptr) {
        parts = std::tm{};
        parts.tm_year = 70; // the start of the epoch
        parts.tm_mday = 1;
    }
    return parts;
}

std::int64_t MonotonicMicroseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int OpenForWriting(const char* inPath) {
    // Without blocking, so that a named pipe with no reader is refused at once instead of
    // waiting for one (ENXIO); the file is made blocking again for the writes.
    const int descriptor =
        open(inPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (descriptor >= 0) {
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags != -1) {
            fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    return descriptor;
}

const char* UnopenableReason(const char* inPath, int inError) {
    // A named pipe that nobody reads (or a device that is not there): neither can hold a
    // report.
    struct stat file {};
    if (inError == ENXIO && stat(inPath, &file) == 0 && S_ISFIFO(file.st_mode)) {
        return kNotSeekable;
    }
    return nullptr;
}

// A report is patched in place, so it needs a file that can be written at any offset; and a
// file that is also a standard stream would be overwritten under the text written there (or cut
// before its lines were read).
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

long long WriteOnce(int inDescriptor, std::uint64_t inOffset, const char* inData,
                    std::size_t inSize) noexcept {
    return pwrite(inDescriptor, inData, inSize, static_cast<off_t>(inOffset));
}

int Truncate(int inDescriptor, std::uint64_t inSize) noexcept {
    while (ftruncate(inDescriptor, static_cast<off_t>(inSize)) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void Close(int inDescriptor) noexcept {
    close(inDescriptor);
}

} // namespace report_system
} // namespace host
} // namespace quorunittesting

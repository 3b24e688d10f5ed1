// The worker's channel on POSIX systems: the descriptors WorkerProcessPosix.cpp gives it.
#include "WorkerChannel.h"

#include "PipeSignalHeld.h"

#include "WorkerProtocol.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorunittesting {
namespace host {
namespace worker_channel {

namespace {

int commands = -1;
int records = -1;

// A descriptor number at inText, up to inEnd (a byte that ends it); -1 when there is none.
int DescriptorAt(const char*& ioText, char inEnd) noexcept {
    int number = 0;
    const char* start = ioText;
    while (*ioText >= '0' && *ioText <= '9' && ioText - start < 6) {
        number = number * 10 + (*ioText - '0');
        ++ioText;
    }
    if (ioText == start || *ioText != inEnd) {
        return -1;
    }
    return number;
}

// Where the channel's descriptors move once the worker runs: high, out of the way of the
// numbers a body's own files take and of stray writes to the numbers it was started with.
int HighDescriptors() noexcept {
    rlimit limit{};
    rlim_t top = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        top = std::min<rlim_t>(limit.rlim_cur, top);
    }
    return static_cast<int>(top - top / 4);
}

// inDescriptor moved to a high number, closed on exec; inDescriptor itself where it cannot be.
int MovedHigh(int inDescriptor) noexcept {
    const int moved = ::fcntl(inDescriptor, F_DUPFD_CLOEXEC, HighDescriptors());
    if (moved < 0) {
        ::fcntl(inDescriptor, F_SETFD, FD_CLOEXEC);
        return inDescriptor;
    }
    ::close(inDescriptor);
    return moved;
}

// The body closed or replaced a descriptor of the channel: nothing it sends can be trusted
// from now on. The record stream is closed, so that the session sees it end while the worker
// lives, and the worker waits to be ended (by the session, or with it).
[[noreturn]] void Broken() noexcept {
    ::close(records);
    ::close(commands);
    for (;;) {
        ::pause();
    }
}

} // namespace

bool Open(const char* inArgument) noexcept {
#if defined(__linux__)
    // A worker does not outlive its session, even one that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() == 1) {
        return false;
    }
    const char* text = inArgument;
    commands = DescriptorAt(text, ':');
    if (commands < 0) {
        return false;
    }
    ++text;
    records = DescriptorAt(text, '\0');
    if (records < 0) {
        return false;
    }
    // A program a body starts does not hold the session's pipes, and a body that writes to or
    // closes the descriptors it was started with does not touch them.
    commands = MovedHigh(commands);
    records = MovedHigh(records);
    return true;
}

void Send(const std::string& inRecord) noexcept {
    // A session that is gone is seen as EPIPE; a body's own writes to a broken pipe still raise
    // the signal, as they would in the session's process.
    const PipeSignalHeld held;
    const char* data = inRecord.data();
    std::size_t left = inRecord.size();
    while (left > 0) {
        const ssize_t written = ::write(records, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EPIPE) {
            Quit(2); // the session is gone
        }
        if (written <= 0) {
            Broken();
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::size_t Receive(unsigned char* outBuffer, std::size_t inSize) noexcept {
    for (;;) {
        const ssize_t got = ::read(commands, outBuffer, inSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Broken();
        }
        return static_cast<std::size_t>(got);
    }
}

std::uint64_t OutputEnd() noexcept {
    const off_t end = ::lseek(1, 0, SEEK_CUR);
    return end < 0 ? protocol::kNoOffset : static_cast<std::uint64_t>(end);
}

bool ModuleFile(const char* inArgument, std::string& outFile) {
    if (*inArgument == '\0') {
        return false;
    }
    outFile = inArgument;
    // The descriptor the content comes through is not inherited by programs a body starts.
    const char* const prefix = "/proc/self/fd/";
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(inArgument, prefix, length) == 0) {
        const char* number = inArgument + length;
        const int descriptor = DescriptorAt(number, '\0');
        if (descriptor > 2) {
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        }
    }
    return true;
}

void Quit(int inStatus) noexcept {
    ::_exit(inStatus);
}

} // namespace worker_channel
} // namespace host
} // namespace quorunittesting

// The worker's channel on POSIX systems: the descriptors WorkerProcessPosix.cpp gives it.
#include "WorkerChannel.h"

#include "WorkerProtocol.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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

} // namespace

bool Open(const char* inArgument) noexcept {
#if defined(__linux__)
    // A worker does not outlive its session, even one that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() == 1) {
        return false;
    }
    ::signal(SIGPIPE, SIG_IGN);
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
    // A program a body starts does not hold the session's pipes.
    ::fcntl(commands, F_SETFD, FD_CLOEXEC);
    ::fcntl(records, F_SETFD, FD_CLOEXEC);
    return true;
}

void Send(const std::string& inRecord) noexcept {
    const char* data = inRecord.data();
    std::size_t left = inRecord.size();
    while (left > 0) {
        const ssize_t written = ::write(records, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            Quit(2);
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
        return got <= 0 ? 0 : static_cast<std::size_t>(got);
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
    return true;
}

void Quit(int inStatus) noexcept {
    ::_exit(inStatus);
}

} // namespace worker_channel
} // namespace host
} // namespace quorunittesting

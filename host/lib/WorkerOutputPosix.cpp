// A worker's standard output on POSIX systems: a memory file on Linux (its part already read is
// given back as the run goes on), an unlinked temporary file elsewhere; read with pread, which
// leaves the worker's offset alone.
#include "WorkerOutput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorunittesting {
namespace host {

WorkerOutput::WorkerOutput() {
#if defined(__linux__)
    const int descriptor = ::memfd_create("quorun-worker-output", MFD_CLOEXEC);
#else
    char name[] = "/tmp/quorun-worker-output-XXXXXX";
    const int descriptor = ::mkstemp(name);
    if (descriptor >= 0) {
        ::unlink(name);
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
#endif
    if (descriptor < 0) {
        throw std::runtime_error(std::string("cannot make the test worker's output file: ") +
                                 std::strerror(errno));
    }
    file = descriptor;
    workerEnd = descriptor;
}

WorkerOutput::~WorkerOutput() {
    ::close(static_cast<int>(file));
}

std::string WorkerOutput::Take(std::uint64_t inEnd) {
    const int descriptor = static_cast<int>(file);
    std::string bytes;
    char buffer[65536];
    while (read < inEnd) {
        const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, inEnd - read);
        const ssize_t got =
            ::pread(descriptor, buffer, static_cast<std::size_t>(wanted), static_cast<off_t>(read));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        read += static_cast<std::uint64_t>(got);
    }
#if defined(__linux__) && defined(FALLOC_FL_PUNCH_HOLE)
    if (read >= (1u << 20) && !bytes.empty()) {
        // The part already read is given back; the file keeps its size.
        ::fallocate(descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0,
                    static_cast<off_t>(read));
    }
#endif
    return bytes;
}

void WorkerOutput::Show(const std::string& inBytes) {
    const char* data = inBytes.data();
    std::size_t left = inBytes.size();
    while (left > 0) {
        const ssize_t written = ::write(1, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace host
} // namespace quorunittesting

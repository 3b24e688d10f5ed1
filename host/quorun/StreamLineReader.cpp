#include "StreamLineReader.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace quorun {

namespace {

long ReadSome(int inDescriptor, char* outBytes, std::size_t inCount) {
#if defined(_WIN32)
    return _read(inDescriptor, outBytes, static_cast<unsigned>(inCount));
#else
    return static_cast<long>(::read(inDescriptor, outBytes, inCount));
#endif
}

// Waits until a descriptor set to not block has input; false when waiting failed.
bool WaitForInput(int inDescriptor) {
#if defined(_WIN32)
    (void)inDescriptor;
    return false;
#else
    pollfd entry{inDescriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
#endif
}

// Editors on some systems start a UTF-8 file with one; it is no part of the first line.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool WouldBlock(int inError) {
#if defined(_WIN32)
    (void)inError;
    return false;
#else
    return inError == EAGAIN || inError == EWOULDBLOCK;
#endif
}

} // namespace

bool StreamLineReader::ReadLine(std::string& outLine) {
    for (;;) {
        const std::size_t end = buffer.find('\n', start);
        if (end != std::string::npos || ended) {
            if (end == std::string::npos && start == buffer.size()) {
                return false;
            }
            const std::size_t stop = end == std::string::npos ? buffer.size() : end;
            outLine.assign(buffer, start, stop - start);
            start = end == std::string::npos ? buffer.size() : end + 1;
            if (!outLine.empty() && outLine.back() == '\r') {
                outLine.pop_back();
            }
            if (atInputStart && outLine.compare(0, 3, kByteOrderMark) == 0) {
                outLine.erase(0, 3);
            }
            atInputStart = false;
            return true;
        }
        if (!Fill()) {
            ended = true;
        }
    }
}

bool StreamLineReader::Fill() {
    buffer.erase(0, start);
    start = 0;
    char chunk[65536];
    for (;;) {
        const long count = ReadSome(descriptor, chunk, sizeof(chunk));
        if (count > 0) {
            buffer.append(chunk, static_cast<std::size_t>(count));
            return true;
        }
        if (count == 0) {
            return false;
        }
        const int failure = errno;
        if (failure == EINTR || (WouldBlock(failure) && WaitForInput(descriptor))) {
            continue;
        }
        error = failure;
        return false;
    }
}

} // namespace quorun

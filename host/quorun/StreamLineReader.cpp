/*
 * Cuts a descriptor's bytes into lines: ReadLine searches the buffer for an LF and has Fill append
 * another chunk until one turns up or the input is over. Returned lines stay in front of start
 * until the next Fill erases them.
 */
#include "StreamLineReader.h"

#include "InputDescriptor.h"

#include <cerrno>

namespace quorun {

namespace {

using input_descriptor::ReadSome;
using input_descriptor::WaitForInput;
using input_descriptor::WouldBlock;

// Editors on some systems start a UTF-8 file with one; it is no part of the first line.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

bool StreamLineReader::ReadLine(std::string& outLine) {
    for (;;) {
        const std::size_t end = buffer.find('\n', start);
        if (end != std::string::npos || ended) {
            // Once ended, leftover bytes without an LF still make a line: "a\nb" gives "a" and
            // "b", "a\n" only "a".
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
    // Dropping returned lines once per refill, not per line, saves moving the remaining bytes each
    // time.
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
        // Copied before WaitForInput, which may change errno; if the wait fails, the read's own
        // error is kept.
        const int failure = errno;
        if (failure == EINTR || (WouldBlock(failure) && WaitForInput(descriptor))) {
            continue;
        }
        error = failure;
        return false;
    }
}

} // namespace quorun

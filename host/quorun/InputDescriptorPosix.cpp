/*
 * Wraps read and poll; a failed read leaves errno for WouldBlock to judge.
 */
#include "InputDescriptor.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace quorun {
namespace input_descriptor {

long ReadSome(int inDescriptor, char* outBytes, std::size_t inCount) {
    return static_cast<long>(::read(inDescriptor, outBytes, inCount));
}

bool WaitForInput(int inDescriptor) {
    pollfd entry{inDescriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        // A hang-up or an error also counts as ready; the next read tells which it was.
        if (ready > 0) {
            return true;
        }
        // A signal (EINTR) only starts the wait again.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool WouldBlock(int inError) {
    return inError == EAGAIN || inError == EWOULDBLOCK;
}

} // namespace input_descriptor
} // namespace quorun

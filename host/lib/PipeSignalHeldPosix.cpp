// Holding back the signal of a write to a broken pipe on POSIX systems.
#include "PipeSignalHeld.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace quorunittesting {
namespace host {

PipeSignalHeld::PipeSignalHeld() noexcept {
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    sigset_t pending;
    sigpending(&pending);
    wasPending = sigismember(&pending, SIGPIPE) == 1;
}

PipeSignalHeld::~PipeSignalHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace host
} // namespace quorunittesting

#pragma once

#include <signal.h>

namespace quorunittesting {
namespace host {

// Keeps the SIGPIPE that a write to a pipe whose reader is gone raises from the calling thread
// while it lives, and takes it back, so that the writer sees EPIPE and goes on; one that was
// pending before is left pending. The signal of a broken pipe goes to the thread that wrote, so
// the process's own disposition of it (which a test body may rely on) stays as it is.
class PipeSignalHeld {
public:
    PipeSignalHeld() noexcept;
    ~PipeSignalHeld();
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe;
    sigset_t previous;
    bool wasPending = false;
};

} // namespace host
} // namespace quorunittesting

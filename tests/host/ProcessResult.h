#pragma once

#include <string>

#include <sys/wait.h>

// What a finished child process left behind.
struct ProcessResult {
    std::string out;
    std::string err;
    int waitStatus = 0;

    bool Exited() const { return WIFEXITED(waitStatus); }
    // The exit status, or -1 when the process did not exit normally.
    int ExitCode() const { return Exited() ? WEXITSTATUS(waitStatus) : -1; }
    bool Signaled() const { return WIFSIGNALED(waitStatus); }
};

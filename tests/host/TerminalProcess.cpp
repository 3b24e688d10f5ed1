/*
 * Starts a child on a pseudo-terminal with forkpty and talks to it through the parent's
 * descriptor. Output comes in through ReadSome, which ReadUntil and Wait call in a loop and which
 * appends to one growing transcript. Wait reaps the child and sets finished, so the destructor
 * kills just a child not yet collected.
 */
#include "TerminalProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const auto kTimeout = std::chrono::seconds(20);

} // namespace

TerminalProcess::TerminalProcess(std::vector<std::string> inArguments) {
    std::vector<char*> argv;
    for (std::string& argument : inArguments) {
        argv.push_back(argument.data());
    }
    // execv finds the end of the arguments by this null; the pointers stay valid while inArguments
    // lives.
    argv.push_back(nullptr);
    winsize window{};
    window.ws_row = 24;
    window.ws_col = 80;
    pid = forkpty(&terminal, nullptr, nullptr, &window);
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("TERM", "xterm", 1);
        execv(argv[0], argv.data());
        // Reached when execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    EXPECT_GT(pid, 0) << "forkpty failed";
}

TerminalProcess::~TerminalProcess() {
    if (pid > 0 && !finished) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (terminal >= 0) {
        close(terminal);
    }
}

bool TerminalProcess::ReadSome(std::chrono::milliseconds inWait) {
    pollfd watched{terminal, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(inWait.count()));
    if (ready <= 0) {
        // A wait that ran out or was interrupted counts as still open, so callers must keep a
        // deadline of their own.
        return ready == 0 || errno == EINTR;
    }
    char buffer[4096];
    const ssize_t count = read(terminal, buffer, sizeof buffer);
    if (count > 0) {
        transcript.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    // The child closed the terminal (EIO on Linux) or ended.
    return count < 0 && errno == EINTR;
}

bool TerminalProcess::ReadUntil(const std::string& inText, std::size_t& ioFrom) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // Searching from ioFrom keeps matched text from being found again: for "> " in "a> a> ",
    // ioFrom goes from 0 to 3, then to 6.
    while (transcript.find(inText, ioFrom) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline ||
            !ReadSome(std::chrono::milliseconds(200))) {
            return false;
        }
    }
    ioFrom = transcript.find(inText, ioFrom) + inText.size();
    return true;
}

void TerminalProcess::Send(const std::string& inKeys) {
    std::size_t written = 0;
    while (written < inKeys.size()) {
        const ssize_t count = write(terminal, inKeys.data() + written, inKeys.size() - written);
        if (count < 0 && errno != EINTR) {
            ADD_FAILURE() << "cannot write to the terminal";
            return;
        }
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
}

ProcessResult TerminalProcess::Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    // Output is drained before waitpid, since a child blocked on a full terminal buffer could not
    // end.
    while (ReadSome(std::chrono::milliseconds(200))) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the terminal did not close in time";
            kill(pid, SIGKILL);
            break;
        }
    }
    ProcessResult result;
    result.out = transcript;
    if (waitpid(pid, &result.waitStatus, 0) == pid) {
        finished = true;
    }
    return result;
}

#pragma once

#include "ProcessResult.h"

#include <chrono>
#include <string>
#include <vector>

// Runs a program on a new pseudo-terminal, as a user at a terminal would: what the program
// writes is collected in a transcript, and keys are sent to it.
class TerminalProcess {
public:
    // inArguments[0] is the program's path. The child sees TERM=xterm and an 80x24 window.
    explicit TerminalProcess(std::vector<std::string> inArguments);
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;
    // Kills the child if it still runs.
    ~TerminalProcess();

    // Reads until the transcript, from inFrom on, holds inText; false on a timeout or when the
    // terminal closes first. Returns the position just after the text found.
    bool ReadUntil(const std::string& inText, std::size_t& ioFrom);
    // Types inKeys.
    void Send(const std::string& inKeys);
    // Waits for the child's end, reading what it still writes; fails the test on a timeout.
    ProcessResult Wait();

    const std::string& Transcript() const noexcept { return transcript; }

private:
    // Reads once, waiting at most inWait; false when nothing more will come.
    bool ReadSome(std::chrono::milliseconds inWait);

    int terminal = -1;
    int pid = -1;
    bool finished = false;
    std::string transcript;
};

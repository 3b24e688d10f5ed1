#pragma once

#include "LineReader.h"

#include <functional>
#include <memory>

namespace quorun {

// Reads console lines from a terminal with a prompt, line editing and a history: on POSIX
// systems through the line editor's native interface (TerminalLineReaderPosix.cpp), on Windows
// through the console's own editing (TerminalLineReaderWindows.cpp).
class TerminalLineReader : public LineReader {
public:
    // Loads the line editor on first use. Throws std::runtime_error when it cannot be loaded
    // or cannot start.
    explicit TerminalLineReader(const char* inProgramName);
    ~TerminalLineReader() override;
    TerminalLineReader(const TerminalLineReader&) = delete;
    TerminalLineReader& operator=(const TerminalLineReader&) = delete;

    bool ReadLine(std::string& outLine) override;

    // inTakeInterrupt tells, once, whether an interrupt came while a line was being typed: the
    // line is then dropped and a fresh prompt shown. Empty: an interrupt is left to the line
    // editor. inInterruptDescriptor (not owned; -1 for none) is readable while an interrupt
    // waits to be taken, so that one coming just before the reader waits for a key is not
    // missed.
    void CancelLineOnInterrupt(std::function<bool()> inTakeInterrupt, int inInterruptDescriptor);

private:
    struct Editor; // this platform's editing of the line

    std::function<bool()> takeInterrupt;
    std::unique_ptr<Editor> editor;
};

} // namespace quorun

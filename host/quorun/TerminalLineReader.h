#pragma once

#include "LineReader.h"

#if !defined(_WIN32)
#include <histedit.h>
#endif

#include <memory>

namespace quorun {

// Reads console lines from a terminal with a prompt, line editing and an in-memory history,
// through the line editor's native interface.
class TerminalLineReader : public LineReader {
public:
    // Throws std::runtime_error when the line editor cannot start.
    explicit TerminalLineReader(const char* inProgramName);

    bool ReadLine(std::string& outLine) override;

private:
#if !defined(_WIN32) // on Windows the console edits lines (TerminalLineReaderWindows.cpp)
    static char* Prompt(EditLine* inEditor);
    void Remember(const std::string& inLine);

    std::unique_ptr<History, void (*)(History*)> history;
    // Declared after the history: the editor refers to it and goes first.
    std::unique_ptr<EditLine, void (*)(EditLine*)> editor;
#endif
};

} // namespace quorun

#pragma once

#include "LineReader.h"

#if !defined(_WIN32)
#include "LineEditorLibrary.h"

#include <histedit.h>
#endif

#include <memory>

namespace quorun {

// Reads console lines from a terminal with a prompt, line editing and an in-memory history,
// through the line editor's native interface.
class TerminalLineReader : public LineReader {
public:
    // Loads the line editor on first use. Throws std::runtime_error when it cannot be loaded
    // or cannot start.
    explicit TerminalLineReader(const char* inProgramName);

    bool ReadLine(std::string& outLine) override;

private:
#if !defined(_WIN32) // on Windows the console edits lines (TerminalLineReaderWindows.cpp)
    static char* Prompt(EditLine* inEditor);
    void Remember(const std::string& inLine);

    const LineEditorLibrary& editorLibrary; // loaded once, kept until the process ends
    std::unique_ptr<History, void (*)(History*)> history;
    // Declared after the history: the editor refers to it and goes first.
    std::unique_ptr<EditLine, void (*)(EditLine*)> editor;
#endif
};

} // namespace quorun

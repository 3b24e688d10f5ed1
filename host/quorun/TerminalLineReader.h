#pragma once

#include "LineReader.h"
#include "Utf8KeyDecoder.h"

#if !defined(_WIN32)
#include "LineEditorLibrary.h"

#include <histedit.h>
#endif

#include <functional>
#include <memory>
#include <utility>

namespace quorun {

// Reads console lines from a terminal with a prompt, line editing and an in-memory history,
// through the line editor's native interface.
class TerminalLineReader : public LineReader {
public:
    // Loads the line editor on first use. Throws std::runtime_error when it cannot be loaded
    // or cannot start.
    explicit TerminalLineReader(const char* inProgramName);

    bool ReadLine(std::string& outLine) override;

    // inTakeInterrupt tells, once, whether an interrupt came while a line was being typed: the
    // line is then dropped and a fresh prompt shown. Null: an interrupt is left to the line
    // editor. inInterruptDescriptor (not owned; -1 for none) is readable while an interrupt
    // waits to be taken, so that one coming just before the reader waits for a key is not
    // missed.
    void CancelLineOnInterrupt(std::function<bool()> inTakeInterrupt, int inInterruptDescriptor) {
        takeInterrupt = std::move(inTakeInterrupt);
#if !defined(_WIN32)
        keys.InterruptWhenReadable(inInterruptDescriptor);
#else
        static_cast<void>(inInterruptDescriptor);
#endif
    }

private:
    std::function<bool()> takeInterrupt;
#if !defined(_WIN32)
    // Drops what was typed of the current line.
    void CancelLine(); // on Windows the console edits lines (TerminalLineReaderWindows.cpp)
    static char* Prompt(EditLine* inEditor);
    // The line editor's source of characters: typed bytes decoded as UTF-8.
    static int ReadCharacter(EditLine* inEditor, wchar_t* outCharacter);
    void Remember(const std::string& inLine);

    // The terminal opened anew for reading keys without blocking (a file description of its
    // own, so that the mode is not shared with the shell); standard input itself, read
    // blocking, when it cannot be opened. Closed with the reader.
    struct KeyDescriptor {
        KeyDescriptor();
        ~KeyDescriptor();
        KeyDescriptor(const KeyDescriptor&) = delete;
        KeyDescriptor& operator=(const KeyDescriptor&) = delete;
        int value;
    };

    const LineEditorLibrary& editorLibrary; // loaded once, kept until the process ends
    KeyDescriptor keyDescriptor;
    Utf8KeyDecoder keys;
    std::unique_ptr<History, void (*)(History*)> history;
    // Declared after the history: the editor refers to it and goes first.
    std::unique_ptr<EditLine, void (*)(EditLine*)> editor;
#endif
};

} // namespace quorun

#include "TerminalLineReader.h"

#include "LineEditorLibrary.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace quorun {

namespace {

char kPrompt[] = "quorun> ";
const int kHistorySize = 500;

bool IsBlank(const std::string& inLine) {
    return inLine.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

TerminalLineReader::TerminalLineReader(const char* inProgramName)
    : editorLibrary(LineEditorLibrary::Instance()),
      history(editorLibrary.HistoryInit(), editorLibrary.HistoryEnd),
      editor(editorLibrary.Init(inProgramName, stdin, stdout, stderr), editorLibrary.End) {
    if (!history || !editor) {
        throw std::runtime_error("cannot start the line editor");
    }
    HistEvent event;
    editorLibrary.HistoryControl(history.get(), &event, H_SETSIZE, kHistorySize);
    editorLibrary.HistoryControl(history.get(), &event, H_SETUNIQUE, 1);
    editorLibrary.Set(editor.get(), EL_EDITOR, "emacs");
    editorLibrary.Set(editor.get(), EL_SIGNAL, 1);
    editorLibrary.Set(editor.get(), EL_PROMPT, &TerminalLineReader::Prompt);
    editorLibrary.Set(editor.get(), EL_HIST, editorLibrary.HistoryControl, history.get());
    // The user's own key bindings, if there are any.
    editorLibrary.Source(editor.get(), nullptr);
}

bool TerminalLineReader::ReadLine(std::string& outLine) {
    int count = 0;
    const char* line = nullptr;
    do {
        errno = 0;
        line = editorLibrary.Gets(editor.get(), &count);
    } while (line == nullptr && count < 0 && errno == EINTR);
    if (line == nullptr || count <= 0) {
        return false;
    }
    outLine.assign(line, static_cast<std::size_t>(count));
    while (!outLine.empty() && (outLine.back() == '\n' || outLine.back() == '\r')) {
        outLine.pop_back();
    }
    Remember(outLine);
    return true;
}

char* TerminalLineReader::Prompt(EditLine*) {
    return kPrompt;
}

void TerminalLineReader::Remember(const std::string& inLine) {
    if (!IsBlank(inLine)) {
        HistEvent event;
        editorLibrary.HistoryControl(history.get(), &event, H_ENTER, inLine.c_str());
    }
}

} // namespace quorun

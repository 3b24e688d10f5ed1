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
    : editorLibrary(LineEditorLibrary::Instance()), keys(0),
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
    editorLibrary.Set(editor.get(), EL_CLIENTDATA, this);
    editorLibrary.Set(editor.get(), EL_GETCFN, &TerminalLineReader::ReadCharacter);
    // The user's own key bindings, if there are any.
    editorLibrary.Source(editor.get(), nullptr);
}

bool TerminalLineReader::ReadLine(std::string& outLine) {
    int count = 0;
    const char* line = nullptr;
    for (;;) {
        errno = 0;
        line = editorLibrary.Gets(editor.get(), &count);
        if (line != nullptr || count >= 0 || errno != EINTR) {
            break;
        }
        if (takeInterrupt != nullptr && takeInterrupt()) {
            CancelLine();
        }
    }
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

void TerminalLineReader::CancelLine() {
    const LineInfo* typed = editorLibrary.Line(editor.get());
    if (typed != nullptr) {
        editorLibrary.Cursor(editor.get(), static_cast<int>(typed->lastchar - typed->cursor));
        editorLibrary.DeleteString(editor.get(), static_cast<int>(typed->lastchar - typed->buffer));
    }
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
}

int TerminalLineReader::ReadCharacter(EditLine* inEditor, wchar_t* outCharacter) {
    void* data = nullptr;
    LineEditorLibrary::Instance().Get(inEditor, EL_CLIENTDATA, &data);
    char32_t character = 0;
    const int result = static_cast<TerminalLineReader*>(data)->keys.Next(character);
    *outCharacter = static_cast<wchar_t>(character);
    return result;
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

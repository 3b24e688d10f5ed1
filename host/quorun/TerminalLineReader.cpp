#include "TerminalLineReader.h"

#include "LineEditorLibrary.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace quorun {

namespace {

char kPrompt[] = "quorun> ";
const int kHistorySize = 500;

bool IsBlank(const std::string& inLine) {
    return inLine.find_first_not_of(" \t") == std::string::npos;
}

// The terminal on standard input opened for reading without blocking: a key that the terminal
// discards (an interrupt flushes what was typed) after the reader saw it ready must not leave
// the reader waiting. -1 when it cannot be opened.
int OpenTerminalForKeys() {
    char name[256];
    if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) {
        return -1;
    }
    return ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

} // namespace

TerminalLineReader::KeyDescriptor::KeyDescriptor() : value(OpenTerminalForKeys()) {
    if (value < 0) {
        value = STDIN_FILENO;
    }
}

TerminalLineReader::KeyDescriptor::~KeyDescriptor() {
    if (value != STDIN_FILENO) {
        ::close(value);
    }
}

TerminalLineReader::TerminalLineReader(const char* inProgramName)
    : editorLibrary(LineEditorLibrary::Instance()), keys(keyDescriptor.value),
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
        // The terminal goes into the editor's mode before the prompt is shown, not just after:
        // a key typed as soon as the prompt appears (Ctrl-D on an empty line, say) then
        // reaches the editor instead of the terminal's own line handling.
        editorLibrary.Set(editor.get(), EL_PREP_TERM, 1);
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

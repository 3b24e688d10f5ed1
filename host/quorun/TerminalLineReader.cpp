#include "TerminalLineReader.h"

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
    : keys(0), history(history_init(), &history_end),
      editor(el_init(inProgramName, stdin, stdout, stderr), &el_end) {
    if (!history || !editor) {
        throw std::runtime_error("cannot start the line editor");
    }
    HistEvent event;
    ::history(history.get(), &event, H_SETSIZE, kHistorySize);
    ::history(history.get(), &event, H_SETUNIQUE, 1);
    el_set(editor.get(), EL_EDITOR, "emacs");
    el_set(editor.get(), EL_SIGNAL, 1);
    el_set(editor.get(), EL_PROMPT, &TerminalLineReader::Prompt);
    el_set(editor.get(), EL_HIST, &::history, history.get());
    el_set(editor.get(), EL_CLIENTDATA, this);
    el_set(editor.get(), EL_GETCFN, &TerminalLineReader::ReadCharacter);
    // The user's own key bindings, if there are any.
    el_source(editor.get(), nullptr);
}

bool TerminalLineReader::ReadLine(std::string& outLine) {
    int count = 0;
    const char* line = nullptr;
    for (;;) {
        errno = 0;
        line = el_gets(editor.get(), &count);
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
    const LineInfo* typed = el_line(editor.get());
    if (typed != nullptr) {
        el_cursor(editor.get(), static_cast<int>(typed->lastchar - typed->cursor));
        el_deletestr(editor.get(), static_cast<int>(typed->lastchar - typed->buffer));
    }
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
}

int TerminalLineReader::ReadCharacter(EditLine* inEditor, wchar_t* outCharacter) {
    void* data = nullptr;
    el_get(inEditor, EL_CLIENTDATA, &data);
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
        ::history(history.get(), &event, H_ENTER, inLine.c_str());
    }
}

} // namespace quorun

#include "TerminalLineReader.h"

#include "LineEditorLibrary.h"
#include "Utf8KeyDecoder.h"

#include <histedit.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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

// The terminal opened anew for reading keys without blocking (a file description of its own,
// so that the mode is not shared with the shell); standard input itself, read blocking, when it
// cannot be opened. Closed with the reader.
class KeyDescriptor {
public:
    KeyDescriptor() : value(OpenTerminalForKeys()) {
        if (value < 0) {
            value = STDIN_FILENO;
        }
    }
    ~KeyDescriptor() {
        if (value != STDIN_FILENO) {
            ::close(value);
        }
    }
    KeyDescriptor(const KeyDescriptor&) = delete;
    KeyDescriptor& operator=(const KeyDescriptor&) = delete;

    int Value() const noexcept { return value; }

private:
    int value;
};

} // namespace

// The line editor with its history, reading typed bytes decoded as UTF-8.
struct TerminalLineReader::Editor {
    explicit Editor(const char* inProgramName);

    // Drops what was typed of the current line.
    void CancelLine();
    void Remember(const std::string& inLine);
    static char* Prompt(EditLine* inEditor);
    // The line editor's source of characters.
    static int ReadCharacter(EditLine* inEditor, wchar_t* outCharacter);

    const LineEditorLibrary& library; // loaded once, kept until the process ends
    KeyDescriptor keyDescriptor;
    Utf8KeyDecoder keys;
    std::unique_ptr<History, void (*)(History*)> history;
    // Declared after the history: the editor refers to it and goes first.
    std::unique_ptr<EditLine, void (*)(EditLine*)> line;
};

TerminalLineReader::Editor::Editor(const char* inProgramName)
    : library(LineEditorLibrary::Instance()), keys(keyDescriptor.Value()),
      history(library.HistoryInit(), library.HistoryEnd),
      line(library.Init(inProgramName, stdin, stdout, stderr), library.End) {
    if (!history || !line) {
        throw std::runtime_error("cannot start the line editor");
    }
    HistEvent event;
    library.HistoryControl(history.get(), &event, H_SETSIZE, kHistorySize);
    library.HistoryControl(history.get(), &event, H_SETUNIQUE, 1);
    library.Set(line.get(), EL_EDITOR, "emacs");
    library.Set(line.get(), EL_SIGNAL, 1);
    library.Set(line.get(), EL_PROMPT, &Editor::Prompt);
    library.Set(line.get(), EL_HIST, library.HistoryControl, history.get());
    library.Set(line.get(), EL_CLIENTDATA, this);
    library.Set(line.get(), EL_GETCFN, &Editor::ReadCharacter);
    // The user's own key bindings, if there are any.
    library.Source(line.get(), nullptr);
}

void TerminalLineReader::Editor::CancelLine() {
    const LineInfo* typed = library.Line(line.get());
    if (typed != nullptr) {
        library.Cursor(line.get(), static_cast<int>(typed->lastchar - typed->cursor));
        library.DeleteString(line.get(), static_cast<int>(typed->lastchar - typed->buffer));
    }
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
}

void TerminalLineReader::Editor::Remember(const std::string& inLine) {
    if (!IsBlank(inLine)) {
        HistEvent event;
        library.HistoryControl(history.get(), &event, H_ENTER, inLine.c_str());
    }
}

char* TerminalLineReader::Editor::Prompt(EditLine*) {
    return kPrompt;
}

int TerminalLineReader::Editor::ReadCharacter(EditLine* inEditor, wchar_t* outCharacter) {
    void* data = nullptr;
    LineEditorLibrary::Instance().Get(inEditor, EL_CLIENTDATA, &data);
    char32_t character = 0;
    const int result = static_cast<Editor*>(data)->keys.Next(character);
    *outCharacter = static_cast<wchar_t>(character);
    return result;
}

TerminalLineReader::TerminalLineReader(const char* inProgramName)
    : editor(std::make_unique<Editor>(inProgramName)) {}

TerminalLineReader::~TerminalLineReader() = default;

void TerminalLineReader::CancelLineOnInterrupt(std::function<bool()> inTakeInterrupt,
                                               int inInterruptDescriptor) {
    takeInterrupt = std::move(inTakeInterrupt);
    editor->keys.InterruptWhenReadable(inInterruptDescriptor);
}

bool TerminalLineReader::ReadLine(std::string& outLine) {
    int count = 0;
    const char* line = nullptr;
    for (;;) {
        // The terminal goes into the editor's mode before the prompt is shown, not just after:
        // a key typed as soon as the prompt appears (Ctrl-D on an empty line, say) then
        // reaches the editor instead of the terminal's own line handling.
        editor->library.Set(editor->line.get(), EL_PREP_TERM, 1);
        errno = 0;
        line = editor->library.Gets(editor->line.get(), &count);
        if (line != nullptr || count >= 0 || errno != EINTR) {
            break;
        }
        if (takeInterrupt && takeInterrupt()) {
            editor->CancelLine();
        }
    }
    if (line == nullptr || count <= 0) {
        return false;
    }
    outLine.assign(line, static_cast<std::size_t>(count));
    while (!outLine.empty() && (outLine.back() == '\n' || outLine.back() == '\r')) {
        outLine.pop_back();
    }
    editor->Remember(outLine);
    return true;
}

} // namespace quorun

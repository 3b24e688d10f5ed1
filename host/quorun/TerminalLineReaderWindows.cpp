// Terminal input on Windows: the console itself edits the line and keeps its history (arrow
// keys, F7), so the reader shows the prompt and reads the edited line, as UTF-16 from the console
// and handed on as UTF-8 like every other console line.

#include "TerminalLineReader.h"

#include "WindowsApi.h"

#include <vaziduze/Conversions.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace quorun {

namespace {

const char kPrompt[] = "quorun> ";
// Ctrl-Z at the start of a line ends the input, as Ctrl-D does on a POSIX terminal.
const wchar_t kEndOfInput = L'\x1A';
// How long a read that the console ended without a character waits for the control handler
// to tell an interrupt from the end of the input.
constexpr int kInterruptWaitMilliseconds = 250;

// The console's UTF-16 (wchar_t is a UTF-16 unit here) as UTF-8; a lone surrogate becomes
// U+FFFD.
std::string ToUTF8(const std::wstring& inText) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 units");
    const vaziduze::UTF8String text = vaziduze::utility::UTF16to8(
        reinterpret_cast<const char16_t*>(inText.data()), inText.size());
    return std::string(text.data(), text.size());
}

} // namespace

// The console keeps the line and its history itself.
struct TerminalLineReader::Editor {};

TerminalLineReader::TerminalLineReader(const char*) : editor(std::make_unique<Editor>()) {}

TerminalLineReader::~TerminalLineReader() = default;

void TerminalLineReader::CancelLineOnInterrupt(std::function<bool()> inTakeInterrupt, int) {
    takeInterrupt = std::move(inTakeInterrupt);
}

namespace {

// True when an interrupt ended the console's read, told by inTakeInterrupt (empty: never).
bool InterruptCameAtThePrompt(const std::function<bool()>& inTakeInterrupt) {
    if (!inTakeInterrupt) {
        return false;
    }
    // Ctrl-C ends the console's read at once; the control handler, on a thread of its own,
    // sets the flag about then, perhaps a little later.
    for (int waited = 0; waited < kInterruptWaitMilliseconds; ++waited) {
        if (inTakeInterrupt()) {
            return true;
        }
        Sleep(1);
    }
    return inTakeInterrupt();
}

} // namespace

bool TerminalLineReader::ReadLine(std::string& outLine) {
    std::fputs(kPrompt, stdout);
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line;
    wchar_t chunk[256];
    while (line.empty() || line.back() != L'\n') {
        DWORD count = 0;
        if (!ReadConsoleW(input, chunk, static_cast<DWORD>(sizeof chunk / sizeof chunk[0]), &count,
                          nullptr) ||
            count == 0) {
            if (!InterruptCameAtThePrompt(takeInterrupt)) {
                return false;
            }
            // Ctrl-C cancels the line being typed: a fresh prompt on a line of its own.
            line.clear();
            std::fputs("\r\n", stdout);
            std::fputs(kPrompt, stdout);
            std::fflush(stdout);
            continue;
        }
        line.append(chunk, count);
        if (line.front() == kEndOfInput) {
            return false;
        }
    }
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) {
        line.pop_back();
    }
    outLine = ToUTF8(line);
    return true;
}

} // namespace quorun

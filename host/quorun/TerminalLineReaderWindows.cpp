// Terminal input on Windows: the console itself edits the line and keeps its history (arrow
// keys, F7), so the reader shows the prompt and reads the edited line, as UTF-16 from the console
// and handed on as UTF-8 like every other console line.

#include "TerminalLineReader.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace quorun {

namespace {

const char kPrompt[] = "quorun> ";
// Ctrl-Z at the start of a line ends the input, as Ctrl-D does on a POSIX terminal.
const wchar_t kEndOfInput = L'\x1A';
// How long a read that the console ended without a character waits for the control handler
// to tell an interrupt from the end of the input.
constexpr int kInterruptWaitMilliseconds = 250;

std::string ToUTF8(const std::wstring& inText) {
    if (inText.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(inText.size());
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, inText.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, inText.data(), size, &text[0], count, nullptr, nullptr);
    return text;
}

} // namespace

TerminalLineReader::TerminalLineReader(const char*) {}

bool TerminalLineReader::InterruptCameAtThePrompt() {
    if (!takeInterrupt) {
        return false;
    }
    // Ctrl-C ends the console's read at once; the control handler, on a thread of its own,
    // sets the flag about then, perhaps a little later.
    for (int waited = 0; waited < kInterruptWaitMilliseconds; ++waited) {
        if (takeInterrupt()) {
            return true;
        }
        Sleep(1);
    }
    return takeInterrupt();
}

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
            if (!InterruptCameAtThePrompt()) {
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

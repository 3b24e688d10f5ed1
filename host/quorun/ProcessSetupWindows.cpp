#include "ProcessSetup.h"

#include <cerrno>
#include <clocale>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quorun {

void FillClosedStandardDescriptors() {}

bool StandardInputIsTerminal() {
    // True for the NUL device too; reading it ends the session at once, as it should.
    return _isatty(_fileno(stdin)) != 0;
}

bool StandardOutputShowsColour() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) {
        return false; // a file or a pipe
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool ProgressLineFits(bool) {
    return false;
}

bool IsSameFile(const std::string& inOne, const std::string& inOther) {
    // The C runtime gives files no identity to compare here; the names are compared instead.
    return inOne == inOther;
}

int TouchFile(const std::string& inPath) {
    const int file = _open(inPath.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, 0666);
    if (file < 0) {
        return errno;
    }
    _close(file);
    return 0;
}

// The console reads lines itself, as UTF-16: nothing to restore.
struct TerminalLocale::Saved {};

TerminalLocale::TerminalLocale() {
    std::setlocale(LC_CTYPE, "");
}

TerminalLocale::~TerminalLocale() = default;

} // namespace quorun

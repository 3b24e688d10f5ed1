#pragma once

#include <memory>
#include <string>

namespace quorun {

// What quorun sets up of its process on this platform (ProcessSetupPosix.cpp,
// ProcessSetupWindows.cpp).

// Fills each of the standard descriptors 0 to 2 that is closed with the null device, opened so
// that using it fails as the closed descriptor would have (reading standard output, writing
// standard input): no file opened later (a module, a report) can become a standard stream by
// accident, and a closed standard stream still reports its loss.
void FillClosedStandardDescriptors();

// Whether standard input is a terminal, which quorun then reads with a prompt.
bool StandardInputIsTerminal();

// Whether standard output is a terminal that shows ANSI colours (on Windows, a console that
// takes virtual-terminal sequences, which this turns on when it can).
bool StandardOutputShowsColour();

// Whether a progress line may be drawn on standard error: it is a terminal, and standard output
// is not that terminal or shows only what did not pass (inBrief). Never on Windows yet.
bool ProgressLineFits(bool inBrief);

// Whether the two paths name one existing file (on Windows: the same name).
bool IsSameFile(const std::string& inOne, const std::string& inOther);

// Creates the file when it does not exist, leaving its content; 0, or the error number.
int TouchFile(const std::string& inPath);

// Prepares the calling thread for the line editor while it lives: the character type of the
// user's locale, made UTF-8 when the locale is of another encoding (such as "C"), so that the
// editor reads and shows UTF-8 lines in any locale, as piped lines are.
class TerminalLocale {
public:
    TerminalLocale();
    ~TerminalLocale();
    TerminalLocale(const TerminalLocale&) = delete;
    TerminalLocale& operator=(const TerminalLocale&) = delete;

private:
    struct Saved; // what this platform restores
    std::unique_ptr<Saved> saved;
};

} // namespace quorun

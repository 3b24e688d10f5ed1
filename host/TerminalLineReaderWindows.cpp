// Terminal input on Windows: the console itself edits the line and keeps its history (arrow
// keys, F7), so the reader shows the prompt and reads the edited line.

#include "TerminalLineReader.h"

#include <cstdio>
#include <iostream>

namespace quorun {

namespace {

const char kPrompt[] = "quorun> ";

} // namespace

TerminalLineReader::TerminalLineReader(const char*) {}

bool TerminalLineReader::ReadLine(std::string& outLine) {
    std::fputs(kPrompt, stdout);
    std::fflush(stdout);
    if (!std::getline(std::cin, outLine)) {
        return false;
    }
    while (!outLine.empty() && (outLine.back() == '\n' || outLine.back() == '\r')) {
        outLine.pop_back();
    }
    return true;
}

} // namespace quorun

#pragma once

#include "TraceMask.h"

#include <initializer_list>
#include <string>

namespace testsupport {

// The library's and the host's line end.
inline constexpr const char* kLineEnd = "\r\n";

// Joins the lines into one text, each line ended by CR LF (the inverse of SplitLines).
inline std::string JoinLines(std::initializer_list<std::string> inLines) {
    std::string text;
    for (const std::string& line : inLines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

} // namespace testsupport

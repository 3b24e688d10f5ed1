#pragma once

// The first line where two texts differ, with the lines around it, for the message of a failed
// comparison of whole traces: a reader sees where the trace went wrong instead of two texts of
// a thousand lines each.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// The lines of inText, each without its LF; a CR before it stays, so that a lost CR differs.
inline std::vector<std::string> LinesOfText(const std::string& inText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < inText.size()) {
        const std::size_t end = inText.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(inText.substr(start));
            break;
        }
        lines.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One line as the message shows it: control characters as escapes, a missing line as such.
inline std::string ShownLine(const std::vector<std::string>& inLines, std::size_t inIndex) {
    if (inIndex >= inLines.size()) {
        return "(end of text)";
    }
    std::string shown;
    for (const char unit : inLines[inIndex]) {
        const unsigned char byte = static_cast<unsigned char>(unit);
        if (unit == '\r') {
            shown += "\\r";
        } else if (unit == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += unit;
        }
    }
    return shown;
}

// Empty when the texts are equal; otherwise the number of the first differing line, up to
// inContext equal lines before it, then that line and up to inContext more of each text.
inline std::string FirstDifference(const std::string& inExpected, const std::string& inActual,
                                   std::size_t inContext = 3) {
    if (inExpected == inActual) {
        return std::string();
    }
    const std::vector<std::string> expected = LinesOfText(inExpected);
    const std::vector<std::string> actual = LinesOfText(inActual);
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) {
        ++first;
    }
    if (first == expected.size() && first == actual.size()) {
        // Equal lines: the texts differ only in whether the last one ends with LF.
        return "the texts differ only in their final line end";
    }
    std::string message = "first difference at line " + std::to_string(first + 1) + ":\n";
    for (std::size_t line = first - std::min(first, inContext); line < first; ++line) {
        message += "    " + ShownLine(expected, line) + "\n";
    }
    for (std::size_t line = first; line < first + 1 + inContext; ++line) {
        if (line >= expected.size() && line > first) {
            break;
        }
        message += "  - " + ShownLine(expected, line) + "\n";
    }
    for (std::size_t line = first; line < first + 1 + inContext; ++line) {
        if (line >= actual.size() && line > first) {
            break;
        }
        message += "  + " + ShownLine(actual, line) + "\n";
    }
    message += "(- expected, + actual; " + std::to_string(expected.size()) + " and " +
               std::to_string(actual.size()) + " lines)";
    return message;
}

} // namespace testsupport

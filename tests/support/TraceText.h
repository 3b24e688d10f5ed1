#pragma once

#include <initializer_list>
#include <regex>
#include <string>

// Helpers to compare the library's and the host's output byte for byte.
namespace trace_text {

// The lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string> inLines) {
    std::string text;
    for (const std::string& line : inLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Replaces the measured parts of the elapsed-time and total-time lines by fixed text while
// keeping their layout checked: "Elapsed Time: HH:MM:SS[.ffffff] clock ticks.   (N ms)"
// becomes "Elapsed Time: <time>". The line end, or its absence, stays as written.
inline std::string MaskTimes(const std::string& inText) {
    static const std::regex measured(
        R"((Elapsed Time|Total Test Time): \d{2,}:\d{2}:\d{2}(\.\d{6})? clock ticks\.   \(\d+ ms\))");
    return std::regex_replace(inText, measured, "$1: <time>");
}

// Replaces the location of a failed check ("; file: F; line: N; function: ") by fixed text.
inline std::string MaskLocations(const std::string& inText) {
    static const std::regex location(R"(; file: [^;\r\n]*; line: \d+; function: )");
    return std::regex_replace(inText, location, "; file: <file>; line: <line>; function: ");
}

} // namespace trace_text

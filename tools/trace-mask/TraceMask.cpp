/*
 * Rewrites the parts of a trace that vary between runs with regular expressions, each compiled
 * once on first use and shared by later calls; MaskTrace builds on MaskTimes, then masks check
 * locations and module load reasons.
 */
#include "TraceMask.h"

#include <regex>

namespace testsupport {

namespace {

const std::regex& MeasuredTime() {
    static const std::regex pattern(
        R"((Elapsed Time|Total Test Time): \d{2,}:\d{2}:\d{2}(\.\d{6})? clock ticks\.   \(\d+ ms\))");
    return pattern;
}

const std::regex& CheckLocation() {
    static const std::regex pattern(R"(; file: [^;\r\n]+; line: \d+; function: )");
    return pattern;
}

const std::regex& ModuleLoadReason() {
    static const std::regex pattern(R"((cannot load module '[^'\r\n]*'): [^\r\n]+)");
    return pattern;
}

} // namespace

std::string MaskTimes(const std::string& inTrace) {
    return std::regex_replace(inTrace, MeasuredTime(), "$1: <time>");
}

std::string MaskTrace(const std::string& inTrace) {
    std::string masked = MaskTimes(inTrace);
    // The pattern consumes "; function: " as well, so the replacement has to write it back.
    masked =
        std::regex_replace(masked, CheckLocation(), "; file: <file>; line: <line>; function: ");
    return std::regex_replace(masked, ModuleLoadReason(), "$1: <reason>");
}

} // namespace testsupport

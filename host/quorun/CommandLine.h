#pragma once

#include <string>
#include <vector>

namespace quorun {

// The arguments of quorun: `quorun [--module FILE]... [--junit FILE] [LINE]...`. Options may stand
// anywhere before a "--"; every argument after "--" is a console line, even one that starts with
// "-".
class CommandLine {
public:
    // Throws UsageError for an unknown option or a --module without a file.
    static CommandLine Parse(int inArgumentCount, const char* const* inArguments);

    // The text --help shows.
    static const char* UsageText() noexcept;

    bool WantsHelp() const noexcept { return wantsHelp; }
    const std::vector<std::string>& ModuleFiles() const noexcept { return moduleFiles; }
    const std::vector<std::string>& ConsoleLines() const noexcept { return consoleLines; }
    // The report file of --junit; empty without one.
    const std::string& JUnitFile() const noexcept { return junitFile; }

private:
    // Takes the option at inArguments[inIndex]; returns the index of its last argument.
    int TakeOption(int inIndex, int inArgumentCount, const char* const* inArguments);

    bool wantsHelp = false;
    std::vector<std::string> moduleFiles;
    std::vector<std::string> consoleLines;
    std::string junitFile;
};

} // namespace quorun

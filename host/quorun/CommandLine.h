#pragma once

#include "CasePattern.h"
#include "RunChoices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorun {

// The arguments of quorun: `quorun [--module FILE]... [--junit FILE] [--timeout SECONDS]
// [--cases-file FILE] [--filter PATTERNS] [--repeat N] [--until-fail] [--max-failures N]
// [--retry N] [--isolate | --no-isolate] [--jobs N] [--shuffle [--seed S]] [LINE]...`. Options
// may stand anywhere before a "--"; every argument after "--" is a console line, even one that
// starts with "-". A --module FILE is a file path: an empty one is a usage error.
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
    // The file of --cases-file, which "test.cases" writes to; empty without one.
    const std::string& CasesFile() const noexcept { return casesFile; }
    // The event stream of --json, the TAP report of --tap; empty without one.
    const std::string& JsonFile() const noexcept { return jsonFile; }
    const std::string& TapFile() const noexcept { return tapFile; }
    // How many of the slowest cases --durations lists after each run; -1 without the option.
    int Durations() const noexcept { return durations; }
    // Whether --annotate writes a compiler-style line for each failed case.
    bool Annotate() const noexcept { return annotate; }
    // Whether --brief leaves passed cases out of standard output.
    bool Brief() const noexcept { return brief; }
    // The mode of --color: "auto" (the default), "always" or "never".
    const std::string& ColourMode() const noexcept { return colourMode; }
    // The --timeout option: whether it was given, and its seconds (0: no limit).
    bool HasTimeout() const noexcept { return hasTimeout; }
    unsigned TimeoutSeconds() const noexcept { return timeoutSeconds; }
    // --isolate / --no-isolate: whether runs go to worker processes; Default when neither was
    // given (isolated in an interactive session).
    enum class Isolation { Default, On, Off };
    Isolation IsolationChoice() const noexcept { return isolation; }
    // --jobs N (-j N): 0 when not given; kAutomaticJobs for "auto".
    static constexpr unsigned kAutomaticJobs = 0xffffffffu;
    unsigned Jobs() const noexcept { return jobs; }
    // --shuffle, and its --seed S when given.
    bool Shuffles() const noexcept { return shuffle; }
    bool HasSeed() const noexcept { return hasSeed; }
    std::uint64_t Seed() const noexcept { return seed; }

    // The workers of --jobs TEXT; throws UsageError unless TEXT is "auto" or a whole number
    // from 1 on.
    static unsigned ParseJobs(const std::string& inText);
    // The seed of --seed TEXT; throws UsageError unless TEXT is a decimal number below 2^64.
    static std::uint64_t ParseSeed(const std::string& inText);
    // The patterns of --filter, which accept every case without one.
    const CasePattern& Filter() const noexcept { return filter; }
    bool HasFilter() const noexcept { return hasFilter; }
    // --repeat, --until-fail, --max-failures and --retry.
    const RunChoices& Choices() const noexcept { return choices; }

    // The seconds of a timeout given as text by inSource; throws UsageError unless it is a
    // whole number up to 999999999 (leading zeros allowed).
    static unsigned ParseTimeout(const std::string& inText, const char* inSource);

private:
    // Takes the option at inArguments[inIndex]; returns the index of its last argument.
    int TakeOption(int inIndex, int inArgumentCount, const char* const* inArguments);
    // Takes one of the options of the output (reports, durations, annotations); returns the
    // index of its last argument, or -1 when inArguments[inIndex] is none of them.
    int TakeOutputOption(int inIndex, int inArgumentCount, const char* const* inArguments);
    // Takes one of the options that choose test cases and runs; returns the index of its last
    // argument, or -1 when inArguments[inIndex] is none of them.
    int TakeRunOption(int inIndex, int inArgumentCount, const char* const* inArguments);
    // Takes --isolate, --no-isolate, --jobs, -j, --shuffle and --seed; returns the index of
    // the option's last argument, or -1 when inArguments[inIndex] is none of them.
    int TakeIsolationOption(int inIndex, int inArgumentCount, const char* const* inArguments);
    void SetJobs(const std::string& inText);
    // Refuses choices that contradict each other.
    void CheckRunOptions() const;

    bool wantsHelp = false;
    bool hasTimeout = false;
    unsigned timeoutSeconds = 0;
    Isolation isolation = Isolation::Default;
    unsigned jobs = 0;
    bool shuffle = false;
    bool hasSeed = false;
    std::uint64_t seed = 0;
    std::vector<std::string> moduleFiles;
    std::vector<std::string> consoleLines;
    std::string junitFile;
    std::string casesFile;
    std::string jsonFile;
    std::string tapFile;
    int durations = -1;
    bool annotate = false;
    bool brief = false;
    std::string colourMode = "auto";
    bool colourGiven = false;
    CasePattern filter;
    bool hasFilter = false;
    RunChoices choices;
    bool hasRetry = false;
};

} // namespace quorun

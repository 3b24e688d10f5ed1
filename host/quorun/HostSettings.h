#pragma once

#include "CommandLine.h"
#include "Environment.h"
#include "ShardSettings.h"

#include <string>
#include <vector>

namespace quorun {

// Everything a session of quorun is told before it starts, read in one place: the command line
// and the environment, each option of the command line over its variable. A plain value: it
// touches no file and reads no variable but through the lookup it is given.
class HostSettings {
public:
    // Reads the arguments (inArguments[0] is the program) and, unless they ask for help, the
    // variables: QUORUN_TIMEOUT under --timeout, XML_OUTPUT_FILE under --junit, the shard
    // variables. Throws UsageError for what --help describes, EnvironmentError for a shard
    // variable it cannot follow.
    static HostSettings Read(int inArgumentCount, const char* const* inArguments,
                             const Environment& inEnvironment);

    // The program's name as it was started ("quorun" without one).
    const std::string& ProgramName() const noexcept { return programName; }
    bool WantsHelp() const noexcept { return arguments.WantsHelp(); }
    const std::vector<std::string>& ModuleFiles() const noexcept { return arguments.ModuleFiles(); }
    // The console lines to execute; none: read them from standard input.
    const std::vector<std::string>& ConsoleLines() const noexcept {
        return arguments.ConsoleLines();
    }
    // The file "test.cases" writes its case paths to (--cases-file); empty: standard output.
    const std::string& CasesFile() const noexcept { return arguments.CasesFile(); }
    // The JUnit report's file; empty for no report.
    const std::string& ReportFile() const noexcept { return reportFile; }
    // The JSON Lines event stream's file and the TAP report's; empty for none.
    const std::string& JsonFile() const noexcept { return arguments.JsonFile(); }
    const std::string& TapFile() const noexcept { return arguments.TapFile(); }
    // How many of each run's slowest cases to list; -1 for no list.
    int Durations() const noexcept { return arguments.Durations(); }
    // Whether each failed case gets a compiler-style line on standard error.
    bool Annotate() const noexcept { return arguments.Annotate(); }
    // Whether passed cases are left out of standard output.
    bool Brief() const noexcept { return arguments.Brief(); }
    // Whether the trace is coloured, for a standard output that is (or is not) a terminal that
    // shows colours: --color always or never, or by default (auto) when it is one, NO_COLOR is
    // empty or unset, and TERM is not "dumb".
    bool Colour(bool inOutputShowsColour) const noexcept;
    // How long one test case may run; 0 for no limit.
    unsigned TimeoutSeconds() const noexcept { return timeoutSeconds; }
    const ShardSettings& Shards() const noexcept { return shards; }
    // How runs are isolated: --isolate / --no-isolate, --jobs (0: not given; the count
    // CommandLine::kAutomaticJobs stands for "auto"), --shuffle and its --seed.
    CommandLine::Isolation IsolationChoice() const noexcept { return arguments.IsolationChoice(); }
    unsigned Jobs() const noexcept { return arguments.Jobs(); }
    bool Shuffles() const noexcept { return arguments.Shuffles(); }
    bool HasSeed() const noexcept { return arguments.HasSeed(); }
    std::uint64_t Seed() const noexcept { return arguments.Seed(); }
    // The patterns of --filter every listing and run goes through; null without the option.
    const CasePattern* Filter() const noexcept {
        return arguments.HasFilter() ? &arguments.Filter() : nullptr;
    }
    // How often each run line runs and what its runs do about failed cases.
    const RunChoices& Choices() const noexcept { return arguments.Choices(); }
    // The file to touch, telling the test engine that sharding is understood; empty for none.
    const std::string& ShardStatusFile() const noexcept { return shardStatusFile; }

private:
    HostSettings() = default;

    void ReadEnvironment(const Environment& inEnvironment);

    std::string programName;
    CommandLine arguments;
    std::string reportFile;
    unsigned timeoutSeconds = 0;
    bool colourForbidden = false; // NO_COLOR set and not empty, or TERM=dumb
    ShardSettings shards;
    std::string shardStatusFile;
};

} // namespace quorun

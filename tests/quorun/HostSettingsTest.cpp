// The settings of a session, read from a command line and an environment given as tables: no
// process, no variable of this one.

#include "HostSettings.h"
#include "EnvironmentError.h"
#include "UsageError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using quorun::HostSettings;

using Variables = std::map<std::string, std::string>;

// Sets a variable of the real process; an empty value removes it on both platforms.
void SetProcessVariable(const char* inName, const char* inValue) {
#if defined(_WIN32)
    _putenv_s(inName, inValue); // an empty value removes the variable
#else
    // setenv with an empty value would leave the variable defined but empty, so removal needs its
    // own call to match what _putenv_s does.
    if (*inValue == '\0') {
        unsetenv(inName);
    } else {
        setenv(inName, inValue, 1);
    }
#endif
}

// One command line and one environment as plain data. The strings that Read hands out as pointers
// live here, so the Session should outlast the use of its settings.
struct Session {
    std::vector<std::string> arguments;
    Variables variables;
    // The names the settings asked for, in order.
    std::vector<std::string> asked;

    HostSettings Read() {
        // The program name comes first, as in a real argv, and counts: "--help" alone makes an
        // argc of 2.
        std::vector<const char*> argv{"quorun"};
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        return HostSettings::Read(
            static_cast<int>(argv.size()), argv.data(), [this](const char* inName) -> const char* {
                // Noted before the lookup, so a variable that is not set is recorded as well.
                asked.emplace_back(inName);
                const auto found = variables.find(inName);
                // Answers as getenv does: null for a variable that is not set, an empty string for
                // one that is set to nothing. The settings must treat both alike, which the "empty
                // variables are unset" row checks.
                return found != variables.end() ? found->second.c_str() : nullptr;
            });
    }
};

TEST(HostSettings, EachOptionStandsOverItsVariable) {
    // Without options or variables there is one shard of index 0 and no timeout. "--timeout 0"
    // over a variable of 7 must give 0, so an option's zero may not be taken for an absent option.
    // Both spellings occur, the value as the next argument and after "=".
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Variables variables;
        std::string reportFile;
        unsigned timeoutSeconds;
        std::uint32_t shardTotal;
        std::uint32_t shardIndex;
        std::string statusFile;
    } cases[] = {
        {"nothing set", {}, {}, "", 0, 1, 0, ""},
        {"variables alone",
         {},
         {{"QUORUN_TIMEOUT", "7"},
          {"XML_OUTPUT_FILE", "env.xml"},
          {"TEST_TOTAL_SHARDS", "4"},
          {"TEST_SHARD_INDEX", "3"},
          {"TEST_SHARD_STATUS_FILE", "status"}},
         "env.xml",
         7,
         4,
         3,
         "status"},
        {"options over variables",
         {"--timeout", "0", "--junit=args.xml"},
         {{"QUORUN_TIMEOUT", "7"}, {"XML_OUTPUT_FILE", "env.xml"}},
         "args.xml",
         0,
         1,
         0,
         ""},
        {"the longest timeout, leading zeros ignored",
         {"--timeout", "0000999999999"},
         {},
         "",
         999999999,
         1,
         0,
         ""},
        {"empty variables are unset",
         {},
         {{"QUORUN_TIMEOUT", ""},
          {"XML_OUTPUT_FILE", ""},
          {"TEST_TOTAL_SHARDS", ""},
          {"TEST_SHARD_INDEX", ""},
          {"TEST_SHARD_STATUS_FILE", ""}},
         "",
         0,
         1,
         0,
         ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Session session{entry.arguments, entry.variables, {}};
        const HostSettings settings = session.Read();
        EXPECT_EQ(settings.ReportFile(), entry.reportFile);
        EXPECT_EQ(settings.TimeoutSeconds(), entry.timeoutSeconds);
        EXPECT_EQ(settings.Shards().Total(), entry.shardTotal);
        EXPECT_EQ(settings.Shards().Index(), entry.shardIndex);
        EXPECT_EQ(settings.ShardStatusFile(), entry.statusFile);
        EXPECT_EQ(settings.ProgramName(), "quorun");
    }
}

TEST(HostSettings, ReadsNoVariableButThroughItsLookup) {
    // Real values that would show if the settings went past the lookup: the timeout would be 5 and
    // the report "process.xml", while the session's own table is empty.
    SetProcessVariable("QUORUN_TIMEOUT", "5");
    SetProcessVariable("XML_OUTPUT_FILE", "process.xml");
    Session session{{"--module", "a.so", "--", "test.run"}, {}, {}};
    const HostSettings settings = session.Read();
    // Removed before the checks so that later tests in this process do not see them.
    SetProcessVariable("QUORUN_TIMEOUT", "");
    SetProcessVariable("XML_OUTPUT_FILE", "");
    EXPECT_EQ(settings.TimeoutSeconds(), 0u);
    EXPECT_EQ(settings.ReportFile(), "");
    EXPECT_EQ(settings.ModuleFiles(), std::vector<std::string>{"a.so"});
    EXPECT_EQ(settings.ConsoleLines(), std::vector<std::string>{"test.run"});
    // The order is part of the check, because it decides which of two bad variables is reported:
    // the shard variables are asked for before the timeout. Each name is asked for once, even when
    // it is not set.
    EXPECT_EQ(session.asked, (std::vector<std::string>{"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX",
                                                       "TEST_SHARD_STATUS_FILE", "QUORUN_TIMEOUT",
                                                       "XML_OUTPUT_FILE", "NO_COLOR", "TERM"}));
}

TEST(HostSettings, HelpReadsNoVariable) {
    // Both values would be refused if they were read, so help has to work in a broken environment
    // too.
    Session session{{"--help"}, {{"TEST_TOTAL_SHARDS", "x"}, {"QUORUN_TIMEOUT", "x"}}, {}};
    EXPECT_TRUE(session.Read().WantsHelp());
    EXPECT_EQ(session.asked, std::vector<std::string>());
}

// Errors in what --help describes are usage errors; the shard variables, which a test engine
// sets, are refused as the environment's. The first error found is the one told.
TEST(HostSettings, RefusesWhatItCannotFollow) {
    // 999999999 is the largest timeout taken, so 1000000000 is the first one refused. Of 2 shards
    // the valid indexes are 0 and 1; that row also has a bad timeout, which goes unreported
    // because the shards are read first. The last row shows that the command line is judged before
    // the environment.
    const struct {
        std::vector<std::string> arguments;
        Variables variables;
        bool usage;
        const char* message;
    } cases[] = {
        {{"--timeout", "x"}, {}, true, "--timeout needs a whole number of SECONDS, not 'x'"},
        {{"--timeout", "1000000000"},
         {},
         true,
         "--timeout needs at most 999999999 SECONDS, not '1000000000'"},
        {{},
         {{"QUORUN_TIMEOUT", "-1"}},
         true,
         "QUORUN_TIMEOUT needs a whole number of SECONDS, not '-1'"},
        {{},
         {{"QUORUN_TIMEOUT", "1s"}},
         true,
         "QUORUN_TIMEOUT needs a whole number of SECONDS, not '1s'"},
        {{},
         {{"TEST_TOTAL_SHARDS", "2"}},
         false,
         "TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX"},
        {{},
         {{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "2"}, {"QUORUN_TIMEOUT", "x"}},
         false,
         "TEST_SHARD_INDEX 2 is not below TEST_TOTAL_SHARDS 2"},
        {{"--bogus"}, {{"TEST_TOTAL_SHARDS", "x"}}, true, "unknown option '--bogus'"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.message);
        Session session{entry.arguments, entry.variables, {}};
        try {
            session.Read();
            ADD_FAILURE() << "read";
        } catch (const quorun::UsageError& inError) {
            // The flag is checked in each handler, so the right message in the wrong kind of error
            // still fails.
            EXPECT_TRUE(entry.usage);
            // Both sides are C strings, so the text has to be compared; EXPECT_EQ would compare
            // the pointers.
            EXPECT_STREQ(inError.what(), entry.message);
        } catch (const quorun::EnvironmentError& inError) {
            EXPECT_FALSE(entry.usage);
            EXPECT_STREQ(inError.what(), entry.message);
        }
    }
}

} // namespace

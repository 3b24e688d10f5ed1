/*
 * Turns the program's arguments into one CommandLine object in a single walk from left to right.
 * Parse hands each option to TakeOption, which tries its own names and then the run, output and
 * isolation groups. Each of these returns the index of the last argument it used, or -1 for an
 * option that is not its own, and throws UsageError for a bad value, so the walk simply goes on
 * after the returned index. Whether an option was already given is read from the fields it sets.
 * Rules between options are checked once the walk is over.
 */
#include "CommandLine.h"

#include "UsageError.h"

#include <cstring>

namespace quorun {

namespace {

// Options with a value have a second constant ending in '=', so that the prefix test takes
// "--module=a" but not a longer name such as "--modules".
const char kModuleOption[] = "--module";
const char kModuleOptionWithValue[] = "--module=";
const char kJUnitOption[] = "--junit";
const char kJUnitOptionWithValue[] = "--junit=";
const char kTimeoutOption[] = "--timeout";
// The longest timeout, about 31 years: nine digits.
const char kLongestTimeout[] = "999999999";
const char kTimeoutOptionWithValue[] = "--timeout=";
const char kCasesFileOption[] = "--cases-file";
const char kCasesFileOptionWithValue[] = "--cases-file=";
const char kHelpOption[] = "--help";
const char kIsolateOption[] = "--isolate";
const char kNoIsolateOption[] = "--no-isolate";
const char kJobsOption[] = "--jobs";
const char kJobsOptionWithValue[] = "--jobs=";
const char kShortJobsOption[] = "-j";
const char kShuffleOption[] = "--shuffle";
const char kSeedOption[] = "--seed";
const char kSeedOptionWithValue[] = "--seed=";
const char kEndOfOptions[] = "--";

// A lone "-" and an empty argument are not options and become console lines. The second character
// is read only when the first is '-', so an empty string is not read past its end.
bool IsOption(const char* inArgument) {
    return inArgument[0] == '-' && inArgument[1] != '\0';
}

// A text shorter than the prefix does not match, since the comparison ends at its terminating
// null.
bool StartsWith(const char* inText, const char* inPrefix) {
    return std::strncmp(inText, inPrefix, std::strlen(inPrefix)) == 0;
}

// A module file must be named; "" would make the loader hand back the host program itself.
// --junit and --timeout name one file and one limit; a second one would silently replace the first.
void RefuseRepeat(bool inAlreadyGiven, const char* inOption) {
    // Takes a plain flag because each option shows in its own way that it was given: a string that
    // is not empty, a count that is not 0 or a separate bool.
    if (inAlreadyGiven) {
        throw UsageError(std::string(inOption) + " may be given only once");
    }
}

// The value of the option inName at inArguments[ioIndex], given as "--name VALUE" or
// "--name=VALUE" (ioIndex then moves to its last argument); null when the argument is another
// option. inWhat names the value in the error for a missing one.
const char* OptionValue(const char* inName, const char* inWhat, int& ioIndex, int inArgumentCount,
                        const char* const* inArguments) {
    const char* argument = inArguments[ioIndex];
    const std::size_t length = std::strlen(inName);
    // Only the start is compared here; the character after the name then decides between
    // "--filter=X", "--filter X" and a different option such as "--filters".
    if (std::strncmp(argument, inName, length) != 0) {
        return nullptr;
    }
    if (argument[length] == '=') {
        // For "--filter=" this is an empty string, not null, so the option still counts as found
        // and the caller judges the value.
        return argument + length + 1;
    }
    if (argument[length] != '\0') {
        return nullptr;
    }
    if (ioIndex + 1 >= inArgumentCount) {
        throw UsageError(std::string(inName) + " needs " + inWhat);
    }
    // The next argument is taken whatever it looks like: "--filter --brief" makes "--brief" the
    // pattern.
    return inArguments[++ioIndex];
}

// A count given to inOption: a whole number from inLeast up to 999999999.
unsigned Count(const char* inOption, const char* inText, unsigned inLeast) {
    const std::string text = inText;
    // At most nine digits, leading zeros included, so the conversion below cannot overflow an
    // unsigned of 32 bits.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    // The digit test must come first, as std::stoul throws its own exceptions on a text without
    // digits or out of range.
    if (!digits || std::stoul(text) < inLeast) {
        throw UsageError(std::string(inOption) + " needs a whole number" +
                         (inLeast > 0 ? " of at least " + std::to_string(inLeast) : "") +
                         ", not '" + text + "'");
    }
    return static_cast<unsigned>(std::stoul(text));
}

std::string ModuleFile(const char* inArgument) {
    // Both forms of the option come through here, so "--module=" is refused just like an empty
    // separate argument.
    if (*inArgument == '\0') {
        throw UsageError("--module needs a FILE, not an empty name");
    }
    return inArgument;
}

// The value of an option that takes one, given as "--name VALUE" or "--name=VALUE": sets
// outValue and returns the index of the option's last argument; -1 when the argument at
// inIndex is not the option inName. An empty value is a usage error.
int TakeValue(const char* inName, const char* inWhat, int inIndex, int inArgumentCount,
              const char* const* inArguments, std::string& outValue, bool& ioGiven) {
    const char* option = inArguments[inIndex];
    const std::size_t length = std::strlen(inName);
    const bool separate = std::strcmp(option, inName) == 0;
    // The character at length may be read because the comparison before it has shown that the
    // argument is at least that long.
    if (!separate && !(std::strncmp(option, inName, length) == 0 && option[length] == '=')) {
        return -1;
    }
    // A missing next argument is turned into an empty text, so that it and an empty value end in
    // the same error.
    const char* value = separate ? (inIndex + 1 < inArgumentCount ? inArguments[inIndex + 1] : "")
                                 : option + length + 1;
    if (*value == '\0') {
        throw UsageError(std::string(inName) + " needs " + inWhat);
    }
    // Checked after the value, so a repeated option that also lacks its value is reported for the
    // missing value.
    RefuseRepeat(ioGiven, inName);
    // Some callers pass a local flag worked out from the field, others the field itself; only the
    // latter keep this mark.
    ioGiven = true;
    outValue = value;
    return separate ? inIndex + 1 : inIndex;
}

// A count of --durations: a whole number, 0 or more.
int ParseCount(const std::string& inText, const char* inOption) {
    // The text must not be empty, which TakeValue has made sure of. Nine digits are at most
    // 999999999 and fit an int.
    if (inText.size() > 9 || inText.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError(std::string(inOption) + " needs a whole number N (0 or more), not '" +
                         inText + "'");
    }
    return std::stoi(inText);
}

} // namespace

// The source is named in the errors, so that a value which does not come from the option can be
// checked by the same rules.
unsigned CommandLine::ParseTimeout(const std::string& inText, const char* inSource) {
    if (inText.empty() || inText.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError(std::string(inSource) + " needs a whole number of SECONDS, not '" +
                         inText + "'");
    }
    // Leading zeros are dropped before the length is measured: "0000000000060" becomes "60" and is
    // accepted, and a text of zeros alone becomes "0".
    const std::size_t firstDigit = inText.find_first_not_of('0');
    const std::string digits = firstDigit == std::string::npos ? "0" : inText.substr(firstDigit);
    // Comparing lengths is enough because the limit consists of nines only: every number of up to
    // nine digits is within it.
    if (digits.size() > std::strlen(kLongestTimeout)) {
        throw UsageError(std::string(inSource) + " needs at most " + kLongestTimeout +
                         " SECONDS, not '" + inText + "'");
    }
    return static_cast<unsigned>(std::stoul(digits));
}

unsigned CommandLine::ParseJobs(const std::string& inText) {
    if (inText == "auto") {
        return kAutomaticJobs;
    }
    // The tests run from left to right, so the conversion sees one to six digits only. Zero is
    // refused, which leaves 0 in jobs free to mean that no count was given.
    if (inText.empty() || inText.size() > 6 ||
        inText.find_first_not_of("0123456789") != std::string::npos || std::stoul(inText) == 0) {
        throw UsageError("--jobs needs a number of workers from 1 on or 'auto', not '" + inText +
                         "'");
    }
    return static_cast<unsigned>(std::stoul(inText));
}

std::uint64_t CommandLine::ParseSeed(const std::string& inText) {
    // Built once for both refusals, the malformed text and the number that is too large.
    const std::string reason =
        "--seed needs a number from 0 to 18446744073709551615, not '" + inText + "'";
    // The largest value has 20 digits, so a longer text is refused even when it only has more
    // leading zeros.
    if (inText.empty() || inText.size() > 20 ||
        inText.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError(reason);
    }
    std::uint64_t value = 0;
    for (const char digit : inText) {
        const auto next = static_cast<std::uint64_t>(digit - '0');
        // Tests for overflow before multiplying, as unsigned arithmetic would wrap around
        // unnoticed. For "18446744073709551616" the value before the last digit is
        // 1844674407370955161, the bound with digit 6 is 1844674407370955160, and the text is
        // refused; with a last digit of 5 the bound is 1844674407370955161 and it passes.
        if (value > (UINT64_MAX - next) / 10) {
            throw UsageError(reason);
        }
        value = value * 10 + next;
    }
    return value;
}

void CommandLine::SetJobs(const std::string& inText) {
    // The long and the short form share this field, so "-j 2 --jobs=4" is a repeat too. It is
    // checked before parsing, so the repeat is reported even when the second value is malformed.
    RefuseRepeat(jobs != 0, kJobsOption);
    jobs = ParseJobs(inText);
}

int CommandLine::TakeIsolationOption(int inIndex, int inArgumentCount,
                                     const char* const* inArguments) {
    const char* option = inArguments[inIndex];
    if (std::strcmp(option, kIsolateOption) == 0 || std::strcmp(option, kNoIsolateOption) == 0) {
        // Both options set the same field, so giving one after the other is refused just like
        // giving one twice.
        if (isolation != Isolation::Default) {
            throw UsageError("--isolate or --no-isolate may be given only once");
        }
        // The third character tells them apart: "--no-isolate" has an 'n' there and "--isolate" an
        // 'i'.
        isolation = option[2] == 'n' ? Isolation::Off : Isolation::On;
        return inIndex;
    }
    if (std::strcmp(option, kShuffleOption) == 0) {
        RefuseRepeat(shuffle, kShuffleOption);
        shuffle = true;
        return inIndex;
    }
    const bool seedWithValue = StartsWith(option, kSeedOptionWithValue);
    if (std::strcmp(option, kSeedOption) == 0 || seedWithValue) {
        // Only the separate form can lack its argument; "--seed=" passes an empty text on, which
        // ParseSeed refuses.
        if (!seedWithValue && inIndex + 1 >= inArgumentCount) {
            throw UsageError("--seed needs a number");
        }
        // Needs its own flag because 0 is a valid seed and cannot stand for none.
        RefuseRepeat(hasSeed, kSeedOption);
        seed = ParseSeed(seedWithValue ? option + std::strlen(kSeedOptionWithValue)
                                       : inArguments[inIndex + 1]);
        hasSeed = true;
        return seedWithValue ? inIndex : inIndex + 1;
    }
    // The bare "-j" has to be matched before the prefix test further down, which would otherwise
    // take it with an empty count and leave the number as a console line.
    if (std::strcmp(option, kJobsOption) == 0 || std::strcmp(option, kShortJobsOption) == 0) {
        if (inIndex + 1 >= inArgumentCount) {
            throw UsageError("--jobs needs a number of workers or 'auto'");
        }
        SetJobs(inArguments[inIndex + 1]);
        return inIndex + 1;
    }
    if (StartsWith(option, kJobsOptionWithValue)) {
        SetJobs(option + std::strlen(kJobsOptionWithValue));
        return inIndex;
    }
    // Takes the joined form, so "-j4" gives 4. Anything else that begins with "-j" lands here too,
    // and "-jx" is reported as a bad worker count, not as an unknown option.
    if (StartsWith(option, kShortJobsOption)) {
        SetJobs(option + std::strlen(kShortJobsOption));
        return inIndex;
    }
    return -1;
}

// Called after the last argument, so the order of the options does not matter: "--seed 5
// --shuffle" is as good as the reverse.
void CommandLine::CheckRunOptions() const {
    // Only an explicit --no-isolate conflicts; when neither isolation option was given the
    // combination passes.
    if (jobs != 0 && isolation == Isolation::Off) {
        throw UsageError("--jobs runs cases in isolated workers and cannot be combined with "
                         "--no-isolate");
    }
    if (shuffle && isolation == Isolation::Off) {
        throw UsageError("--shuffle runs cases in isolated workers and cannot be combined with "
                         "--no-isolate");
    }
    if (hasSeed && !shuffle) {
        throw UsageError("--seed chooses the order of --shuffle and needs it");
    }
}

CommandLine CommandLine::Parse(int inArgumentCount, const char* const* inArguments) {
    CommandLine commandLine;
    bool optionsEnded = false;
    // Starts at 1 because the first argument is the program's name.
    for (int index = 1; index < inArgumentCount; ++index) {
        const char* argument = inArguments[index];
        // After "--" everything is a console line, even "--help" or a second "--". Before it,
        // lines and options may be mixed, and the lines keep their order.
        if (optionsEnded || !IsOption(argument)) {
            commandLine.consoleLines.emplace_back(argument);
        } else if (std::strcmp(argument, kEndOfOptions) == 0) {
            optionsEnded = true;
        } else {
            // Moves to the last argument the option used, and the loop's own step then goes past
            // it.
            index = commandLine.TakeOption(index, inArgumentCount, inArguments);
        }
    }
    commandLine.CheckRunOptions();
    return commandLine;
}

int CommandLine::TakeOption(int inIndex, int inArgumentCount, const char* const* inArguments) {
    const char* option = inArguments[inIndex];
    if (std::strcmp(option, kHelpOption) == 0 || std::strcmp(option, "-h") == 0) {
        // Only noted here: the walk goes on, so a wrong option after --help still throws.
        wantsHelp = true;
        return inIndex;
    }
    if (std::strcmp(option, kModuleOption) == 0) {
        if (inIndex + 1 >= inArgumentCount) {
            throw UsageError("--module needs a FILE");
        }
        // Appended without a repeat check, so the modules are kept in the order given.
        moduleFiles.push_back(ModuleFile(inArguments[inIndex + 1]));
        return inIndex + 1;
    }
    if (StartsWith(option, kModuleOptionWithValue)) {
        moduleFiles.push_back(ModuleFile(option + std::strlen(kModuleOptionWithValue)));
        return inIndex;
    }
    if (std::strcmp(option, kTimeoutOption) == 0) {
        if (inIndex + 1 >= inArgumentCount) {
            throw UsageError("--timeout needs SECONDS");
        }
        RefuseRepeat(hasTimeout, kTimeoutOption);
        timeoutSeconds = ParseTimeout(inArguments[inIndex + 1], kTimeoutOption);
        // Kept apart from the number because a timeout of 0 is accepted and must still count as
        // given. It is set only after the value was parsed.
        hasTimeout = true;
        return inIndex + 1;
    }
    if (StartsWith(option, kTimeoutOptionWithValue)) {
        RefuseRepeat(hasTimeout, kTimeoutOption);
        timeoutSeconds =
            ParseTimeout(option + std::strlen(kTimeoutOptionWithValue), kTimeoutOption);
        hasTimeout = true;
        return inIndex;
    }
    if (std::strcmp(option, kJUnitOption) == 0) {
        // An empty name is refused because an empty junitFile is what marks the option as not
        // given; the repeat check below relies on that.
        if (inIndex + 1 >= inArgumentCount || inArguments[inIndex + 1][0] == '\0') {
            throw UsageError("--junit needs a FILE");
        }
        RefuseRepeat(!junitFile.empty(), kJUnitOption);
        junitFile = inArguments[inIndex + 1];
        return inIndex + 1;
    }
    if (StartsWith(option, kJUnitOptionWithValue)) {
        RefuseRepeat(!junitFile.empty(), kJUnitOption);
        junitFile = option + std::strlen(kJUnitOptionWithValue);
        // The field is assigned first and tested afterwards; the exception leaves Parse, so the
        // half-filled object is never returned.
        if (junitFile.empty()) {
            throw UsageError("--junit needs a FILE");
        }
        return inIndex;
    }
    if (std::strcmp(option, kCasesFileOption) == 0 ||
        StartsWith(option, kCasesFileOptionWithValue)) {
        // Both forms are handled in one branch: the flag decides where the value is and which
        // index is returned.
        const bool separate = std::strcmp(option, kCasesFileOption) == 0;
        const char* file = separate
                               ? (inIndex + 1 < inArgumentCount ? inArguments[inIndex + 1] : "")
                               : option + std::strlen(kCasesFileOptionWithValue);
        if (*file == '\0') {
            throw UsageError("--cases-file needs a FILE");
        }
        RefuseRepeat(!casesFile.empty(), kCasesFileOption);
        casesFile = file;
        return separate ? inIndex + 1 : inIndex;
    }
    // A result of 0 or more means the option was taken. As the walk starts at 1, a real index is
    // never confused with -1.
    int taken = TakeRunOption(inIndex, inArgumentCount, inArguments);
    if (taken < 0) {
        taken = TakeOutputOption(inIndex, inArgumentCount, inArguments);
    }
    if (taken >= 0) {
        return taken;
    }
    const int isolationTaken = TakeIsolationOption(inIndex, inArgumentCount, inArguments);
    if (isolationTaken >= 0) {
        return isolationTaken;
    }
    // Reached only when none of the groups knew the name.
    throw UsageError(std::string("unknown option '") + option + "'");
}

int CommandLine::TakeOutputOption(int inIndex, int inArgumentCount,
                                  const char* const* inArguments) {
    // Worked out anew from the field before each call, since TakeValue sets only this local flag,
    // which is then reused for the next option.
    bool given = !jsonFile.empty();
    int last =
        TakeValue("--json", "a FILE", inIndex, inArgumentCount, inArguments, jsonFile, given);
    if (last >= 0) {
        return last;
    }
    given = !tapFile.empty();
    last = TakeValue("--tap", "a FILE", inIndex, inArgumentCount, inArguments, tapFile, given);
    if (last >= 0) {
        return last;
    }
    // A negative number stands for not given, so "--durations 0" counts as given and a second one
    // is refused.
    given = durations >= 0;
    std::string count;
    last =
        TakeValue("--durations", "a number N", inIndex, inArgumentCount, inArguments, count, given);
    if (last >= 0) {
        // Parsed only once the option was recognised; before that the count is still empty, which
        // ParseCount does not accept.
        durations = ParseCount(count, "--durations");
        return last;
    }
    // The member flag is passed directly, so TakeValue itself records for later arguments that a
    // mode was given.
    last = TakeValue("--color", "a MODE (auto, always or never)", inIndex, inArgumentCount,
                     inArguments, colourMode, colourGiven);
    if (last >= 0) {
        // The value is already stored by now; the three words are matched exactly, so "Always" is
        // refused.
        if (colourMode != "auto" && colourMode != "always" && colourMode != "never") {
            throw UsageError("--color needs auto, always or never, not '" + colourMode + "'");
        }
        return last;
    }
    // Flags without a value are compared whole, so "--annotate=1" does not match here and ends up
    // as an unknown option.
    if (std::strcmp(inArguments[inIndex], "--annotate") == 0) {
        RefuseRepeat(annotate, "--annotate");
        annotate = true;
        return inIndex;
    }
    if (std::strcmp(inArguments[inIndex], "--brief") == 0) {
        RefuseRepeat(brief, "--brief");
        brief = true;
        return inIndex;
    }
    return -1;
}

int CommandLine::TakeRunOption(int inIndex, int inArgumentCount, const char* const* inArguments) {
    // A copy that OptionValue moves on only when its option matched with a separate value, so the
    // later branches still look at the argument they were given.
    int index = inIndex;
    if (const char* patterns =
            OptionValue("--filter", "PATTERNS", index, inArgumentCount, inArguments)) {
        RefuseRepeat(hasFilter, "--filter");
        filter = CasePattern::Parse(patterns);
        hasFilter = true;
    } else if (const char* repeat =
                   OptionValue("--repeat", "N", index, inArgumentCount, inArguments)) {
        // The count is at least 1, so 0 can mean that the option was not given; --max-failures
        // relies on the same rule.
        RefuseRepeat(choices.repeat != 0, "--repeat");
        choices.repeat = Count("--repeat", repeat, 1);
    } else if (std::strcmp(inArguments[index], "--until-fail") == 0) {
        RefuseRepeat(choices.untilFail, "--until-fail");
        choices.untilFail = true;
    } else if (const char* limit =
                   OptionValue("--max-failures", "N", index, inArgumentCount, inArguments)) {
        RefuseRepeat(choices.maxFailures != 0, "--max-failures");
        choices.maxFailures = Count("--max-failures", limit, 1);
    } else if (const char* retries =
                   OptionValue("--retry", "N", index, inArgumentCount, inArguments)) {
        RefuseRepeat(hasRetry, "--retry");
        // Zero retries may be asked for, so the value cannot show whether the option was given and
        // a flag is kept beside it.
        choices.retries = Count("--retry", retries, 0);
        hasRetry = true;
    } else {
        return -1;
    }
    return index;
}

// Returns a string literal, which lives as long as the program and must not be freed. The text is
// kept by hand: a new option in one of the Take functions, or a changed limit, needs its line here
// as well.
const char* CommandLine::UsageText() noexcept {
    return "Usage: quorun [OPTION]... [LINE]...\n"
           "\n"
           "Loads each test module FILE, installs the tests it registers and executes every LINE\n"
           "as a console line. Without a LINE, console lines are read from standard input, with a\n"
           "prompt, line editing and history when it is a terminal.\n"
           "\n"
           "Options:\n"
           "    --module FILE      load the test module FILE (a shared object); may be repeated\n"
           "    --junit FILE       write a JUnit XML report of every test case run to FILE (also\n"
           "                       XML_OUTPUT_FILE); at most once\n"
           "    --timeout SECONDS  end the process when one test case runs longer (status 124;\n"
           "                       also QUORUN_TIMEOUT); no limit by default; at most once\n"
           "    --cases-file FILE  test.cases writes its case paths to FILE instead of standard\n"
           "                       output (the first one of the session replaces its content);\n"
           "                       at most once\n"
           "    --filter PATTERNS  list and run only the cases whose case path matches: '*' any\n"
           "                       characters, '?' one, ':' between patterns, after a '-' the\n"
           "                       ones to leave out (Math.*:Text.*-*.Slow*); at most once\n"
           "    --repeat N         run each test.run and test.case line N times\n"
           "    --until-fail       stop repeating a line after a run that fails (without\n"
           "                       --repeat: up to 10000 runs)\n"
           "    --max-failures N   stop a run after its N-th failed case\n"
           "    --retry N          run a failed case up to N more times; one that passes then\n"
           "                       is flaky and passed\n"
           "    --json FILE        write the session's events to FILE as JSON Lines; at most once\n"
           "    --tap FILE         write every test case run to FILE as TAP version 13; at most\n"
           "                       once\n"
           "    --durations N      after each run, list its N slowest test cases on standard\n"
           "                       error\n"
           "    --annotate         for each failed test case, write FILE:LINE: error: PATH: TEXT\n"
           "                       on standard error\n"
           "    --brief            leave the test cases that passed out of standard output\n"
           "    --color MODE       auto (the default: when standard output is a terminal and\n"
           "                       NO_COLOR is not set), always or never: failures in red\n"
           "    --isolate          run the test bodies in worker processes: a case that crashes,\n"
           "                       exits or times out fails alone and the run goes on (the\n"
           "                       default in an interactive session)\n"
           "    --no-isolate       run the test bodies in this process\n"
           "    --jobs N, -j N     run the cases in N isolated workers at once; 'auto': as many\n"
           "                       as the CPUs this process may use\n"
           "    --shuffle          run the children of each suite in a shuffled order (isolated)\n"
           "    --seed S           the shuffle's seed, 0 to 2^64 - 1; drawn and shown when not\n"
           "                       given\n"
           "    --help             show this text\n"
           "    --                 every later argument is a console line\n"
           "\n"
           "Console lines:\n"
           "    test.list <test path>   list the tests at and below the path\n"
           "    test.run <test path>    run the tests at and below the path\n"
           "    test.cases <test path>  list the case path of every test at and below the path\n"
           "    test.case <case path>   run exactly the test cases with the case path\n"
           "    help                    list the console commands with their help texts\n"
           "    exit                    end the session\n"
           "\n"
           "Exit status: 0 when every run passed, 1 when a test failed, 2 for a usage, host or\n"
           "I/O error, 3 when a run selected no test, 4 when the process exited during a run,\n"
           "124 for a timeout, 130 for a run stopped by Ctrl-C (2 over 130 over 1 over 3).\n";
}

} // namespace quorun

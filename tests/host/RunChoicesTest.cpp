// What quorun's options choose about runs: --filter narrows every listing and run by case
// path, --repeat and --until-fail run each line again, --max-failures stops a run early,
// --retry tries a failed case again and names the ones that pass on a later try.
#include "ChildProcess.h"
#include "GoldenFile.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using host_files::kFailingModule;
using host_files::kFlakyModule;
using host_files::kMathModule;

ProcessResult Quorun(const std::vector<std::string>& inArguments) {
    return ChildProcess(host_files::Quorun(inArguments)).Run();
}

std::size_t Count(const std::string& inText, const std::string& inPart) {
    std::size_t count = 0;
    for (std::size_t at = inText.find(inPart); at != std::string::npos;
         at = inText.find(inPart, at + inPart.size())) {
        ++count;
    }
    return count;
}

// The paths of the "Running: " lines of a trace, in order.
std::vector<std::string> RanPaths(const std::string& inTrace) {
    std::vector<std::string> paths;
    const std::string marker = "Running: ";
    for (std::size_t at = inTrace.find(marker); at != std::string::npos;
         at = inTrace.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        paths.push_back(inTrace.substr(start, inTrace.find("\r\n", start) - start));
    }
    return paths;
}

std::string Lines(const std::vector<std::string>& inLines) {
    std::string text;
    for (const std::string& line : inLines) {
        text += line + "\r\n";
    }
    return text;
}

// The patterns match the whole case path, ignoring the case of A to Z; '*' crosses dots; the
// exclusions come after the first '-'; a list of exclusions alone keeps all the others.
TEST(RunChoices, FilterNarrowsListingsAndRunsByCasePath) {
    const struct {
        const char* patterns;
        std::vector<std::string> cases; // in tree order
        int exitCode;
    } filters[] = {
        {"Math.*:Primes.*-*.Division.*",
         {"Math.Integers.Gcd", "Math.Integers.Power", "Math.Absolute.int", "Math.Absolute.long",
          "Math.Absolute.long long", "Primes.Small", "Primes.Sieve"},
         0},
        {"-F*:M*:P*", {"Statistics.Mean", "Statistics.Deviation", "Statistics.Append"}, 0},
        {"math.integers.?cd:failing.wrongsum", {"Failing.WrongSum", "Math.Integers.Gcd"}, 1},
    };
    for (const auto& filter : filters) {
        const ProcessResult result =
            Quorun({"--module", kFailingModule, "--module", kMathModule, "--filter",
                    filter.patterns, "test.cases", "test.list", "test.run"});
        const std::string listing = Lines(filter.cases) +
                                    "Installed tests:\r\n----------------\r\n" +
                                    Lines(filter.cases) + "\r\n";
        EXPECT_EQ(result.out.substr(0, listing.size()), listing) << filter.patterns;
        EXPECT_EQ(RanPaths(result.out), filter.cases) << filter.patterns;
        EXPECT_EQ(result.err, "") << filter.patterns;
        EXPECT_EQ(result.ExitCode(), filter.exitCode) << filter.patterns;
    }
}

// A case path with escapes is matched in the form test.cases prints: "\\" there is "\\\\"
// in a pattern. test.case runs its path only when the filter takes it too.
TEST(RunChoices, FilterMatchesTheEscapedCasePath) {
    const ProcessResult result =
        Quorun({"--module", host_files::kOddNamesModule, "--filter",
                "Odd.back\\\\\\\\slash:*\\\\x09*", "test.cases", "test.case Odd.back\\\\slash"});
    const std::string cases = "Odd.back\\\\slash\r\nOdd.tab\\x09here\r\n";
    EXPECT_EQ(result.out.substr(0, cases.size()), cases);
    EXPECT_EQ(RanPaths(result.out), std::vector<std::string>{"Odd.back\\slash"});
    EXPECT_EQ(result.ExitCode(), 0);
}

// Nothing left by the filter is status 3 with one line naming the filter, judged before
// sharding: an empty shard of what the filter keeps is a pass.
TEST(RunChoices, FilterThatLeavesNothingSelectsNothing) {
    const ProcessResult result = Quorun({"--module", kMathModule, "--filter", "-Math.*",
                                         "test.run Math", "test.case Math.Integers.Gcd"});
    EXPECT_EQ(result.err,
              testsupport::JoinLines(
                  {"quorun: --filter excludes every case that 'test.run Math' selects (10)",
                   "quorun: --filter excludes every case that 'test.case "
                   "Math.Integers.Gcd' selects (1)"}));
    EXPECT_EQ(RanPaths(result.out), std::vector<std::string>{});
    EXPECT_EQ(result.ExitCode(), 3);
    const ProcessResult shard =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "--filter", "*.Gcd", "test.run"}))
            .Environment("TEST_TOTAL_SHARDS", "2")
            .Environment("TEST_SHARD_INDEX", "1")
            .Run();
    EXPECT_EQ(RanPaths(shard.out), std::vector<std::string>{});
    EXPECT_EQ(shard.err, "");
    EXPECT_EQ(shard.ExitCode(), 0);
}

// Bad input is a usage error: one line, status 2, nothing runs.
TEST(RunChoices, RefusesBadChoices) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } refusals[] = {
        {{"--filter", ""}, "--filter needs PATTERNS, not an empty list"},
        {{"--filter=A::B"}, "--filter has an empty pattern in 'A::B'"},
        {{"--filter", "Math\\"},
         "--filter has a backslash at the end in 'Math\\' (write \\\\ for a backslash)"},
        {{"--filter"}, "--filter needs PATTERNS"},
        {{"--filter", "A", "--filter", "B"}, "--filter may be given only once"},
        {{"--repeat", "0"}, "--repeat needs a whole number of at least 1, not '0'"},
        {{"--repeat=many"}, "--repeat needs a whole number of at least 1, not 'many'"},
        {{"--repeat", "2", "--repeat", "2"}, "--repeat may be given only once"},
        {{"--until-fail", "--until-fail"}, "--until-fail may be given only once"},
        {{"--max-failures", "0"}, "--max-failures needs a whole number of at least 1, not '0'"},
        {{"--max-failures", "-1"}, "--max-failures needs a whole number of at least 1, not '-1'"},
        {{"--retry", "-1"}, "--retry needs a whole number, not '-1'"},
        {{"--retry", "two"}, "--retry needs a whole number, not 'two'"},
        {{"--retry", "1", "--retry=1"}, "--retry may be given only once"},
        {{"--retry"}, "--retry needs N"},
    };
    for (const auto& refusal : refusals) {
        std::vector<std::string> arguments = {"--module", kMathModule, "test.run"};
        arguments.insert(arguments.end(), refusal.arguments.begin(), refusal.arguments.end());
        const ProcessResult result = Quorun(arguments);
        EXPECT_EQ(result.err,
                  std::string("quorun: ") + refusal.error + " (try 'quorun --help')\r\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.ExitCode(), 2);
    }
}

// Each repetition is a run of its own, heading and summary; --until-fail stops after the first
// run that fails, and without --repeat goes on up to 10000 runs; an interrupt stops them all.
TEST(RunChoices, RepeatRunsEachLineAgain) {
    const ProcessResult repeated =
        Quorun({"--module", kFlakyModule, "--repeat", "3", "test.run Flaky.Passes",
                "test.case Flaky.SecondPasses"});
    EXPECT_EQ(Count(repeated.out, "Running tests (Flaky.Passes):\r\n"), 3u);
    EXPECT_EQ(Count(repeated.out, "Running tests (root.Flaky.SecondPasses):\r\n"), 3u);
    EXPECT_EQ(Count(repeated.out, "    1 test(s) were run.\r\n"), 6u);
    EXPECT_EQ(Count(repeated.out, "    1 test(s) failed.\r\n"), 2u);
    EXPECT_EQ(repeated.ExitCode(), 1);

    const ProcessResult untilFail = Quorun({"--module", kFlakyModule, "--until-fail",
                                            "test.run Flaky.ThirdFails", "test.run Flaky.Passes"});
    EXPECT_EQ(Count(untilFail.out, "Running tests (Flaky.ThirdFails):\r\n"), 3u);
    EXPECT_EQ(Count(untilFail.out, "Running tests (Flaky.Passes):\r\n"), 10000u);
    EXPECT_EQ(untilFail.err, "");
    EXPECT_EQ(untilFail.ExitCode(), 1);

    const ProcessResult bounded = Quorun(
        {"--module", kFlakyModule, "--repeat", "2", "--until-fail", "test.run Flaky.ThirdFails"});
    EXPECT_EQ(Count(bounded.out, "Running tests"), 2u);
    EXPECT_EQ(bounded.ExitCode(), 0);

    // An interrupt ends the repetitions with the run it stopped.
    const ProcessResult interrupted = Quorun(
        {"--module", host_files::kMisbehavingModule, "--repeat", "3", "test.run Interrupt.Once"});
    EXPECT_EQ(Count(interrupted.out, "Running tests"), 1u);
    EXPECT_EQ(interrupted.ExitCode(), 130);
}

// The N-th failed case stops the run as a body's Stop() does.
TEST(RunChoices, MaxFailuresStopsTheRunAfterTheNthFailure) {
    const ProcessResult result =
        Quorun({"--module", kFailingModule, "--max-failures", "2", "test.run", "test.run"});
    EXPECT_TRUE(testsupport::MatchesGolden("quorun/MaxFailuresStopsTheRun.txt", result.out,
                                           testsupport::GoldenMask::Trace, 2));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 1);
    // A skipped case is no failure: Skips, then StartsWith (the first) and Sequences (the second).
    EXPECT_EQ(
        RanPaths(
            Quorun({"--module", kFailingModule, "--max-failures", "2", "test.run Failing.S"}).out),
        (std::vector<std::string>{"Failing.Skips", "Failing.StartsWith", "Failing.Sequences"}));
}

// A failed case is tried again on its own until a try passes: every try's block in order, one
// summary counting each case by its last try, the flaky ones named on standard error. A case
// that passes on a later try is no failure: not for the status, not for --max-failures.
TEST(RunChoices, RetryTriesAFailedCaseAgain) {
    const ProcessResult result =
        Quorun({"--module", kFlakyModule, "--retry", "2", "test.run Flaky"});
    EXPECT_TRUE(testsupport::MatchesGolden("quorun/RetryTriesAFailedCaseAgain.txt", result.out));
    EXPECT_EQ(result.err, testsupport::JoinLines(
                              {"quorun: root.Flaky.SecondPasses passed on try 2 of 3 (flaky)",
                               "quorun: root.Flaky.ThirdPasses passed on try 3 of 3 (flaky)"}));
    EXPECT_EQ(result.ExitCode(), 1);

    const ProcessResult flaky =
        Quorun({"--module", kFlakyModule, "--retry=1", "--max-failures=1",
                "--filter=-*.AlwaysFails", "test.run Flaky", "test.run Flaky"});
    EXPECT_EQ(Count(flaky.out, "Test sequence terminated!"), 1u);
    EXPECT_EQ(RanPaths(flaky.out),
              (std::vector<std::string>{"Flaky.Passes", "Flaky.SecondPasses", "Flaky.SecondPasses",
                                        "Flaky.ThirdPasses", "Flaky.ThirdPasses", "Flaky.Passes",
                                        "Flaky.SecondPasses", "Flaky.SecondPasses",
                                        "Flaky.ThirdPasses", "Flaky.ThirdFails"}));
    EXPECT_EQ(flaky.err, testsupport::JoinLines({"quorun: root.Flaky.SecondPasses passed on try 2 "
                                                 "of 2 (flaky)",
                                                 "quorun: root.Flaky.SecondPasses passed on try 2 "
                                                 "of 2 (flaky)"}));
    EXPECT_EQ(flaky.ExitCode(), 1);
}

// A shard tries again only its own cases, each by its position in the whole selection.
TEST(RunChoices, RetryKeepsToTheShard) {
    const ProcessResult result =
        ChildProcess(
            host_files::Quorun({"--module", kFlakyModule, "--retry", "2", "test.run Flaky"}))
            .Environment("TEST_TOTAL_SHARDS", "2")
            .Environment("TEST_SHARD_INDEX", "1")
            .Run();
    EXPECT_TRUE(testsupport::MatchesGolden("quorun/RetryKeepsToTheShard.txt", result.out));
    EXPECT_EQ(result.ExitCode(), 0);
}

// What stops the run is not tried again; without --retry nothing is.
TEST(RunChoices, RetryLeavesWhatStopsTheRun) {
    const ProcessResult result =
        Quorun({"--module", host_files::kErroringModule, "--retry", "3", "test.run"});
    EXPECT_EQ(RanPaths(result.out),
              (std::vector<std::string>{"Erroring.Passes", "Erroring.Stops"}));
    EXPECT_EQ(result.ExitCode(), 1);
    const std::string report = host_files::kScratchFolder + "/report-interrupted-retry.xml";
    const ProcessResult interrupted = Quorun(
        {"--module", kFlakyModule, "--retry", "3", "--junit", report, "test.run Interrupted"});
    EXPECT_EQ(RanPaths(interrupted.out), std::vector<std::string>{"Interrupted.Fails"});
    EXPECT_EQ(interrupted.ExitCode(), 130);
    std::ifstream file(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<testcase name=\"Fails\" classname=\"Interrupted\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("<system-out/>"), std::string::npos) << text;
    const ProcessResult plain = Quorun({"--module", kFlakyModule, "test.run Flaky.SecondPasses"});
    EXPECT_EQ(RanPaths(plain.out), std::vector<std::string>{"Flaky.SecondPasses"});
    EXPECT_EQ(plain.ExitCode(), 1);
}

} // namespace

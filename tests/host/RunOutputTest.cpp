// Whole outputs of quorun sessions, compared byte for byte with the measured times masked.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using trace_text::Lines;

struct OutputCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string expectedOutput;
    int expectedStatus;
};

// Names the case in test failures instead of dumping its bytes.
void PrintTo(const OutputCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class RunOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(RunOutput, IsExactlyTheExpectedText) {
    const OutputCase& output = GetParam();
    const ProcessResult result = ChildProcess(host_files::Quorun(output.arguments)).Run();
    EXPECT_EQ(trace_text::MaskLocations(trace_text::MaskTimes(result.out)), output.expectedOutput);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), output.expectedStatus);
}

const OutputCase kOutputCases[] = {
    {"ExampleModuleRun",
     {"--module", host_files::kMathModule, "test.run"},
     Lines({"Running tests:",
            "--------------",
            "Running: Math.Integers.Gcd",
            "Test: root.Math.Integers.Gcd",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Integers.Power",
            "Test: root.Math.Integers.Power",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Division.exact",
            "Test: root.Math.Division.exact",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Division.truncated",
            "Test: root.Math.Division.truncated",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Division.negativeDividend",
            "Test: root.Math.Division.negativeDividend",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Division.negativeDivisor",
            "Test: root.Math.Division.negativeDivisor",
            "Elapsed Time: <time>",
            "",
            "Running: Math.Division.bothNegative",
            "Test: root.Math.Division.bothNegative",
            "Elapsed Time: <time>",
            "",
            "Running: Primes.Small",
            "Test: root.Primes.Small",
            "Elapsed Time: <time>",
            "",
            "Running: Primes.Sieve",
            "Test: root.Primes.Sieve",
            "Elapsed Time: <time>",
            "",
            "Running: Statistics.Mean",
            "Test: root.Statistics.Mean",
            "Elapsed Time: <time>",
            "",
            "Running: Statistics.Deviation",
            "Test: root.Statistics.Deviation",
            "Elapsed Time: <time>",
            "",
            "Running: Statistics.Append",
            "Test: root.Statistics.Append",
            "Elapsed Time: <time>",
            "",
            "",
            "Total Test Time: <time>",
            "",
            "Test Summary:",
            "    12 test(s) were run.",
            "    0 test(s) failed."}),
     0},
    {"ListingsAtTwoPathsIgnoringCase",
     {"--module", host_files::kMathModule, "test.list math.INTEGERS", "test.list"},
     Lines({"Installed tests (math.INTEGERS):",
            "--------------------------------",
            "Math.Integers.Gcd",
            "Math.Integers.Power",
            "",
            "Installed tests:",
            "----------------",
            "Math.Integers.Gcd",
            "Math.Integers.Power",
            "Math.Division.exact",
            "Math.Division.truncated",
            "Math.Division.negativeDividend",
            "Math.Division.negativeDivisor",
            "Math.Division.bothNegative",
            "Primes.Small",
            "Primes.Sieve",
            "Statistics.Mean",
            "Statistics.Deviation",
            "Statistics.Append",
            ""}),
     0},
    {"FailedCheckGoesOnWithTheNextTest",
     {"--module", host_files::kFailingModule, "test.run Failing.WrongSum",
      "test.run Failing.AfterFailure"},
     Lines({"Running tests (Failing.WrongSum):",
            "---------------------------------",
            "Running: Failing.WrongSum",
            "Test: root.Failing.WrongSum",
            "Elapsed Time: <time>",
            "Sum(2, 2) == 5; file: <file>; line: <line>; function: WrongSum",
            "",
            "Running: Failing.WrongSumShowsValues",
            "Test: root.Failing.WrongSumShowsValues",
            "Elapsed Time: <time>",
            "Sum(2, 2) == 5 (4 vs 5); file: <file>; line: <line>; function: WrongSumShowsValues",
            "",
            "",
            "Total Test Time: <time>",
            "",
            "Test Summary:",
            "    2 test(s) were run.",
            "    2 test(s) failed.",
            "    Failed tests:",
            "        root.Failing.WrongSum",
            "        root.Failing.WrongSumShowsValues",
            "Running tests (Failing.AfterFailure):",
            "-------------------------------------",
            "Running: Failing.AfterFailure",
            "Test: root.Failing.AfterFailure",
            "Elapsed Time: <time>",
            "",
            "",
            "Total Test Time: <time>",
            "",
            "Test Summary:",
            "    1 test(s) were run.",
            "    0 test(s) failed."}),
     1},
    {"TestErrorStopsTheRun",
     {"--module", host_files::kErroringModule, "test.run"},
     Lines({"Running tests:",
            "--------------",
            "Running: Erroring.Passes",
            "Test: root.Erroring.Passes",
            "Elapsed Time: <time>",
            "",
            "Running: Erroring.Stops",
            "Test: root.Erroring.Stops",
            "Elapsed Time: <time>",
            "class TestError!",
            "",
            "Test sequence terminated!",
            "",
            "Total Test Time: <time>",
            "",
            "Test Summary:",
            "    2 test(s) were run.",
            "    1 test(s) failed.",
            "    Failed tests:",
            "        root.Erroring.Stops"}),
     1},
    {"UnknownExceptionStopsTheRun",
     {"--module", host_files::kUnknownExceptionModule, "test.run Unknown"},
     Lines({"Running tests (Unknown):", "------------------------",
            "Running: Unknown.ThrowsInteger", "Test: root.Unknown.ThrowsInteger",
            "Elapsed Time: <time>", "Unknown Error!", "", "Test sequence terminated!", "",
            "Total Test Time: <time>", "", "Test Summary:", "    1 test(s) were run.",
            "    1 test(s) failed.", "    Failed tests:", "        root.Unknown.ThrowsInteger"}),
     1},
    {"HelpListsEveryCommand",
     {"--module", host_files::kThrowingCommandModule, "help"},
     Lines({"Console commands:", "    exit - ends the console session.",
            "    help - lists the console commands with their help texts.",
            "    test.list <test path> - lists all registered tests starting at the specified "
            "path.",
            "    test.run <test path> - runs the test and all sub tests at the specified path.",
            "    throw.other - throws an int.",
            "    throw.standard - throws a std::runtime_error."}),
     0},
};

INSTANTIATE_TEST_SUITE_P(Sessions, RunOutput, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

// Declared tests: one suite per suite name and module, its cases spread over the module's
// sources in link order; a suite name that a module loaded before holds is dropped, and quorun
// says which module's test it dropped.
TEST(DeclaredModules, OneSuitePerNameAndTheFirstModuleKeepsIt) {
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kMathModule, "--module",
                                         host_files::kSpreadModule, "test.list Spread",
                                         "test.list Math.Shadow"}))
            .Run();
    EXPECT_EQ(result.out,
              Lines({"Installed tests (Spread):", "-------------------------", "Spread.One",
                     "Spread.Two", "Spread.Three", "",
                     "Installed tests (Math.Shadow):", "------------------------------", ""}));
    EXPECT_EQ(result.err, "quorun: module '" + host_files::kSpreadModule +
                              "': its test 'Math' is dropped: a test of that name is registered "
                              "already\r\n");
    EXPECT_EQ(result.ExitCode(), 0);
}

// The line of the failing check in the example's source.
int LineOf(const std::string& inFile, const std::string& inText) {
    std::ifstream source(inFile);
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(inText) != std::string::npos) {
            return number;
        }
    }
    return 0;
}

TEST(RunOutputFailure, LocatesTheCheckBySourceFileLineAndFunction) {
    const std::string check = "QUORUN_CHECK(Sum(2, 2) == 5)";
    const int line = LineOf(host_files::kFailingModuleSource, check);
    ASSERT_GT(line, 0) << check << " not found in " << host_files::kFailingModuleSource;
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kFailingModule, "test.run"}))
            .Run();
    const std::string expected = "\r\nSum(2, 2) == 5; file: " + host_files::kFailingModuleSource +
                                 "; line: " + std::to_string(line) + "; function: WrongSum\r\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}

} // namespace

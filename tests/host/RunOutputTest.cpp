// Whole outputs of quorun sessions, compared byte for byte with their golden files after the
// trace mask.
#include "ChildProcess.h"
#include "GoldenFile.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct OutputCase {
    const char* name;
    std::vector<std::string> arguments;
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
    EXPECT_TRUE(
        testsupport::MatchesGolden(std::string("quorun/") + output.name + ".txt", result.out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), output.expectedStatus);
}

// Each case's expected output is tests/golden/quorun/NAME.txt.
const OutputCase kOutputCases[] = {
    {"ExampleModuleRun", {"--module", host_files::kMathModule, "test.run"}, 0},
    {"ListingsAtTwoPathsIgnoringCase",
     {"--module", host_files::kMathModule, "test.list math.INTEGERS", "test.list"},
     0},
    {"FailedCheckGoesOnWithTheNextTest",
     {"--module", host_files::kFailingModule, "test.run Failing"},
     1},
    {"TestErrorStopsTheRun", {"--module", host_files::kErroringModule, "test.run"}, 1},
    {"UnknownExceptionStopsTheRun",
     {"--module", host_files::kUnknownExceptionModule, "test.run Unknown"},
     1},
    {"HelpListsEveryCommand", {"--module", host_files::kThrowingCommandModule, "help"}, 0},
    // Not the library's trace: passed cases left out, failures coloured.
    {"BriefShowsWhatDidNotPass",
     {"--module", host_files::kErroringModule, "--module", host_files::kMathModule, "--brief",
      "test.run Erroring", "test.run Math.Integers", "test.list Math.I"},
     1},
    {"ColourMarksFailuresAndTheCounts",
     {"--module", host_files::kFailingModule, "--color", "always", "test.case Failing.WrongSum",
      "test.case Failing.Skips", "test.case Failing.RightSum"},
     1},
};

INSTANTIATE_TEST_SUITE_P(Sessions, RunOutput, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

// Declared tests: one suite per suite name and module, its cases spread over the module's
// sources in link order; a suite name that a module loaded before holds is dropped, and quorun
// says which module's test it dropped, whether the module was loaded from the arguments, by the
// console's module.load or again by module.reload.
TEST(DeclaredModules, OneSuitePerNameAndTheFirstModuleKeepsIt) {
    using host_files::kMathModule;
    using host_files::kSpreadModule;
    using testsupport::JoinLines;
    const std::string mathDropped = "quorun: module '" + kMathModule +
                                    "': its test 'Math' is dropped: a test of that name is "
                                    "registered already";
    const std::string spreadDropped = "quorun: module '" + kSpreadModule +
                                      "': its test 'Math' is dropped: a test of that name is "
                                      "registered already";
    const std::string emptyShadow =
        JoinLines({"Installed tests (Math.Shadow):", "------------------------------", ""});
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {"at start",
         {"--module", kMathModule, "--module", kSpreadModule, "test.list Spread",
          "test.list Math.Shadow"},
         JoinLines({"Installed tests (Spread):", "-------------------------", "Spread.One",
                    "Spread.Two", "Spread.Three", ""}) +
             emptyShadow,
         JoinLines({spreadDropped})},
        {"by module.load",
         {"--module", kSpreadModule, "module.load " + kMathModule, "test.list Math"},
         JoinLines({"Loaded module '" + kMathModule + "' (2 registered tests, 5 cases).",
                    "Installed tests (Math):", "-----------------------", "Math.Shadow", ""}),
         JoinLines({mathDropped})},
        // Reloading every module in order: the math module registers its suite again, and the
        // spread module's registration of that name is dropped again.
        {"by module.reload",
         {"--module", kMathModule, "--module", kSpreadModule, "module.reload",
          "test.list Math.Shadow"},
         JoinLines({"Reloaded module '" + kMathModule + "' (3 registered tests, 15 cases).",
                    "Reloaded module '" + kSpreadModule + "' (1 registered test, 3 cases)."}) +
             emptyShadow,
         JoinLines({spreadDropped, spreadDropped})},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const ProcessResult result = ChildProcess(host_files::Quorun(entry.arguments)).Run();
        EXPECT_EQ(result.out, entry.out);
        EXPECT_EQ(result.err, entry.err);
        EXPECT_EQ(result.ExitCode(), 0);
    }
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

// The source file is named as it stands below the source root, whichever folder the tree was
// built in.
TEST(RunOutputFailure, LocatesTheCheckBySourceFileLineAndFunction) {
    const std::string check = "QUORUN_CHECK(Sum(2, 2) == 5)";
    const int line = LineOf(host_files::kFailingModuleSource, check);
    ASSERT_GT(line, 0) << check << " not found in " << host_files::kFailingModuleSource;
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", host_files::kFailingModule, "test.run"}))
            .Run();
    const std::string expected = "\r\nSum(2, 2) == 5; file: examples/failing/FailingModule.cpp"
                                 "; line: " +
                                 std::to_string(line) + "; function: WrongSum\r\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}

} // namespace

// A test body that crashes the process: everything quorun wrote up to and including the
// crashing test's "Running: " line has reached standard output, whether that is a pipe or a
// file, because every line is flushed.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using testsupport::JoinLines;

struct CrashCase {
    const char* name;
    const char* consoleLine;
    std::string outputBeforeTheCrash;
};

// Names the case in test failures instead of dumping its bytes.
void PrintTo(const CrashCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

const CrashCase kCrashCases[] = {
    {"NullDereference", "test.run Crash.NullDereference",
     JoinLines({"Running tests (Crash.NullDereference):", "--------------------------------------",
                "Running: Crash.NullDereference.BeforeCrash",
                "Test: root.Crash.NullDereference.BeforeCrash", "Elapsed Time: <time>", "",
                "Running: Crash.NullDereference.Crashes"})},
    {"Abort", "test.run Crash.Abort",
     JoinLines({"Running tests (Crash.Abort):", "----------------------------",
                "Running: Crash.Abort.BeforeCrash", "Test: root.Crash.Abort.BeforeCrash",
                "Elapsed Time: <time>", "", "Running: Crash.Abort.Crashes"})},
};

enum class Destination { Pipe, File };

class CrashSafety : public testing::TestWithParam<std::tuple<CrashCase, Destination>> {};

TEST_P(CrashSafety, OutputUpToTheCrashingTestSurvives) {
    const CrashCase& crash = std::get<0>(GetParam());
    ChildProcess quorun(
        host_files::Quorun({"--module", host_files::kCrashingModule, crash.consoleLine}));
    if (std::get<1>(GetParam()) == Destination::File) {
        quorun.OutputToFile(host_files::kScratchFolder + "/crash-" + crash.name + ".out");
    }
    const ProcessResult result = quorun.Run();
    EXPECT_FALSE(result.Exited() && result.ExitCode() == 0) << "the test body did not crash";
    EXPECT_EQ(testsupport::MaskTimes(result.out), crash.outputBeforeTheCrash);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashSafety,
    testing::Combine(testing::ValuesIn(kCrashCases),
                     testing::Values(Destination::Pipe, Destination::File)),
    [](const testing::TestParamInfo<std::tuple<CrashCase, Destination>>& inCase) {
        return std::string(std::get<0>(inCase.param).name) +
               (std::get<1>(inCase.param) == Destination::File ? "ToFile" : "ToPipe");
    });

} // namespace

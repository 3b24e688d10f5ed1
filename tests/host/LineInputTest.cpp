// Console lines from the arguments and from standard input: any bytes, any length.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

namespace {

using testsupport::JoinLines;

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// The arguments name only the module and no command, so the session reads its lines from inInput.
ProcessResult RunWithInput(const std::string& inInput) {
    return ChildProcess(host_files::Quorun({"--module", host_files::kMathModule}))
        .Input(inInput)
        .Run();
}

struct InputCase {
    const char* name;
    std::string input;
    std::string expectedOutput;
};

// Names the case in test failures instead of dumping its bytes.
void PrintTo(const InputCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class StandardInput : public testing::TestWithParam<InputCase> {};

TEST_P(StandardInput, ExecutesEveryLine) {
    const ProcessResult result = RunWithInput(GetParam().input);
    EXPECT_EQ(result.out, GetParam().expectedOutput);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
}

// The rule is as long as the heading, 25 characters here, and the empty last element is the blank
// line that closes a listing. This stays above kInputCases, which copies it during static
// initialisation.
const std::string kPrimesListing = JoinLines(
    {"Installed tests (Primes):", "-------------------------", "Primes.Small", "Primes.Sieve", ""});

// The literal with \xff is split because a following b would be read as another hex digit. \xff
// and the \xc3 that lacks its continuation byte become one U+FFFD each, and the ( survives. The
// rule below counts characters, not bytes: 17 + 5 + 2 = 24. The NUL case passes its lengths, 18
// and 26, since a plain literal would end at the NUL.
const InputCase kInputCases[] = {
    {"BlankLinesAreIgnored", "\n \t \n\r\ntest.list Primes\n\n", kPrimesListing},
    {"CarriageReturnBeforeLineFeedIsDropped", "test.list Primes\r\n", kPrimesListing},
    {"ByteOrderMarkAtTheStartIsDropped", "\xEF\xBB\xBFtest.list Primes\r\n", kPrimesListing},
    {"LastLineWithoutLineEnd", "test.list Primes", kPrimesListing},
    {"BlanksAroundTheCommandName", " \t test.list \t Primes\n", kPrimesListing},
    {"ExitEndsTheInput", "test.list Primes\nexit\ntest.list Math\n", kPrimesListing},
    {"InvalidUTF8BecomesReplacementCharacters",
     "test.list a\xff"
     "b\xc3(\n",
     JoinLines({"Installed tests (a" + kReplacement + "b" + kReplacement + "():",
                "------------------------", ""})},
    {"NulByteInALine", std::string("test.list Pri\0mes\n", 18),
     JoinLines({std::string("Installed tests (Pri\0mes):", 26), "--------------------------", ""})},
};

// GoogleTest makes the case name part of the test name, so it must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Lines, StandardInput, testing::ValuesIn(kInputCases),
                         [](const testing::TestParamInfo<InputCase>& inCase) {
                             return std::string(inCase.param.name);
                         });

// Each argument is a line of its own. The first lists nothing but its heading; the second, two
// invalid bytes, is an unknown command and makes the status 2.
TEST(ArgumentLines, InvalidUTF8BecomesReplacementCharacters) {
    const ProcessResult result = ChildProcess(host_files::Quorun({"test.list a\xff"
                                                                  "b\xc3(",
                                                                  "\xfe\xfe"}))
                                     .Run();
    EXPECT_EQ(result.out,
              JoinLines({"Installed tests (a" + kReplacement + "b" + kReplacement + "():",
                         "------------------------", ""}));
    EXPECT_EQ(result.err, JoinLines({"quorun: unknown command '" + kReplacement + kReplacement +
                                     "' (type 'help' for the list of commands)"}));
    EXPECT_EQ(result.ExitCode(), 2);
}

TEST(LongLines, MegabyteLinesAreExecutedWhole) {
    const std::size_t megabyte = 1 << 20;
    const std::string path(megabyte, 'x');
    const std::string name(megabyte, 'y');
    const ProcessResult result =
        RunWithInput("test.list " + path + "\n" + name + " argument\ntest.list Primes\n");
    const std::string heading = "Installed tests (" + path + "):";
    // EXPECT_TRUE keeps a failure from printing megabytes, as EXPECT_EQ would. The Primes listing
    // at the end shows that reading goes on at the right byte after both long lines.
    EXPECT_TRUE(result.out ==
                JoinLines({heading, std::string(heading.size(), '-'), ""}) + kPrimesListing)
        << "output of " << result.out.size() << " bytes differs";
    // The message quotes only the first 64 characters of the unknown name, then three dots.
    EXPECT_EQ(result.err, JoinLines({"quorun: unknown command '" + std::string(64, 'y') +
                                     "...' (type 'help' for the list of commands)"}));
    EXPECT_EQ(result.ExitCode(), 2);
}

} // namespace

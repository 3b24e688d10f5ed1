// quorun's exit status: 0 when every run passed, 1 when a test failed, 2 for a usage, host or
// I/O error, 3 when a run selected nothing; 2 wins over 1, 1 over 3.
#include "ChildProcess.h"
#include "HostFiles.h"
#include "TraceText.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using host_files::kFailingModule;
using host_files::kMathModule;
using host_files::kThrowingCommandModule;

// Shared by several rows and tests. It stands above kStatusCases because initialisers in one file
// run in order, and the table concatenates this string while it is being built.
const std::string kUnknownNosuch = testsupport::JoinLines(
    {"quorun: unknown command 'nosuch' (type 'help' for the list of commands)"});

// One quorun session and what it must leave behind. PrintTo and the name generator both use the
// name, so it has to be unique and made of letters, digits or underscores, as GoogleTest demands
// of parameter names.
struct StatusCase {
    const char* name;
    // Options and console lines as they follow the program's name; a console line with blanks,
    // such as "test.run Math", is a single argument.
    std::vector<std::string> arguments;
    int expectedStatus;
    // The whole standard error.
    std::string expectedErrors;
};

// Names the case in test failures instead of dumping its bytes.
void PrintTo(const StatusCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class ExitStatus : public testing::TestWithParam<StatusCase> {};

// Standard error is compared whole, so a missing, extra or reordered diagnostic fails the case
// even when the status is right. Standard output is not checked, just shown when the status
// differs.
TEST_P(ExitStatus, FollowsTheWorstOutcome) {
    const StatusCase& status = GetParam();
    const ProcessResult result = ChildProcess(host_files::Quorun(status.arguments)).Run();
    EXPECT_EQ(result.ExitCode(), status.expectedStatus) << result.out;
    EXPECT_EQ(result.err, status.expectedErrors);
}

// Rows with several console lines pin the ranking of outcomes. In
// FailedRunWinsOverOneSelectingNothing the first line alone would give 3 and the second gives 1;
// the session ends with 1, yet the message about the empty selection is still expected. Pairs in
// both orders, such as "test.run", "nosuch" and "nosuch", "test.run", show that the status does
// not depend on which line came last. ExitEndsTheLines expects 0 from a failing module because
// "exit" comes before the run.
const StatusCase kStatusCases[] = {
    {"GreenRun", {"--module", kMathModule, "test.run"}, 0, ""},
    {"ListingOnly", {"--module", kFailingModule, "test.list"}, 0, ""},
    {"ModuleOptionWithEqualsSign", {"--module=" + kMathModule, "test.run Math"}, 0, ""},
    {"NoModuleAndNoInput", {}, 0, ""},
    {"RunSelectingNothing",
     {"--module", kFailingModule, "test.run Nothing"},
     3,
     "quorun: test.run 'Nothing' selected no test\r\n"},
    {"CaseThatIsGone",
     {"--module", kMathModule, "test.case Math.Integers"},
     3,
     "quorun: test.case 'Math.Integers' selected no test\r\n"},
    {"ModuleRegisteringNothing",
     {"--module", host_files::kEmptyModule, "test.run"},
     3,
     "quorun: test.run '' selected no test\r\n"},
    {"FailedRunWinsOverOneSelectingNothing",
     {"--module", kFailingModule, "test.run Nothing", "test.run Failing"},
     1,
     "quorun: test.run 'Nothing' selected no test\r\n"},
    {"GreenRunDoesNotHideOneSelectingNothing",
     {"--module", kMathModule, "test.run Nope", "test.run Math"},
     3,
     "quorun: test.run 'Nope' selected no test\r\n"},
    {"UnknownCommandWinsOverARunSelectingNothing",
     {"--module", kMathModule, "test.run Nope", "nosuch"},
     2,
     "quorun: test.run 'Nope' selected no test\r\n" + kUnknownNosuch},
    {"ListingSelectingNothing", {"--module", kMathModule, "test.list Nope"}, 0, ""},
    {"TrailingBlanksOfALineAreDropped", {"--module", kMathModule, "test.run Math \t\r\r"}, 0, ""},
    {"FailedRun", {"--module", kFailingModule, "test.run"}, 1, ""},
    {"GreenRunAfterAFailedOne",
     {"--module", kFailingModule, "test.run Failing.WrongSum", "test.run Failing.RightSum"},
     1,
     ""},
    {"FailedRunAmongSeveralModules",
     {"--module", kMathModule, "--module", kFailingModule, "test.run Math", "test.run"},
     1,
     ""},
    {"TestErrorFailsTheRun", {"--module", host_files::kErroringModule, "test.run"}, 1, ""},
    {"UnknownExceptionFailsTheRun",
     {"--module", host_files::kUnknownExceptionModule, "test.run"},
     1,
     ""},
    {"ExitEndsTheLines", {"--module", kFailingModule, "exit", "test.run"}, 0, ""},
    {"UnknownCommand", {"--module", kMathModule, "nosuch"}, 2, kUnknownNosuch},
    {"UnknownCommandWinsOverAFailedRun",
     {"--module", kFailingModule, "test.run", "nosuch"},
     2,
     kUnknownNosuch},
    {"FailedRunDoesNotHideAnEarlierUnknownCommand",
     {"--module", kFailingModule, "nosuch", "test.run"},
     2,
     kUnknownNosuch},
    {"StandardExceptionEscapingACommand",
     {"--module", kThrowingCommandModule, "throw.standard"},
     2,
     testsupport::JoinLines(
         {"quorun: error in command 'throw.standard': the command failed on purpose"})},
    {"OtherExceptionEscapingACommand",
     {"--module", kThrowingCommandModule, "throw.other"},
     2,
     testsupport::JoinLines(
         {"quorun: error in command 'throw.other': an exception that is not a std::exception"})},
    {"FactoryThrowingWhileTestsAreInstalled",
     {"--module", host_files::kThrowingFactoryModule, "test.run"},
     2,
     "quorun: cannot install the registered tests of module '" +
         host_files::kThrowingFactoryModule +
         "': a factory threw: the factory failed on purpose\r\n"},
    {"FactoryWhoseWhatReturnsNull",
     {"--module", host_files::kBadWhatFactoryModule, "test.run"},
     2,
     "quorun: cannot install the registered tests of module '" + host_files::kBadWhatFactoryModule +
         "': a factory threw: an exception of type BadWhatError without a message (what() is "
         "null)\r\n"},
    {"StaticInitialiserThrowing",
     {"--module", kMathModule, "--module", host_files::kThrowingInitialiserModule, "test.run"},
     2,
     "quorun: cannot load module '" + host_files::kThrowingInitialiserModule +
         "': its initialisation threw: the initialiser failed on purpose\r\n"},
    {"CommandWhoseWhatReturnsNull",
     {"--module", kThrowingCommandModule, "throw.nullwhat"},
     2,
     "quorun: error in command 'throw.nullwhat': an exception of type BadWhatError without a "
     "message (what() is null)\r\n"},
    {"ControlCharactersOfADiagnosticAreEscaped",
     {"--module", kThrowingCommandModule, "throw.controls"},
     2,
     "quorun: error in command 'throw.controls': bell\\x07 escape\\x1B[2J tab\\x09 end\r\n"},
    {"ControlCharactersOfAnUnknownCommandAreEscaped",
     {"no\x1B]0;title\x07such\x0B\x0C"},
     2,
     "quorun: unknown command 'no\\x1B]0;title\\x07such\\x0B\\x0C' (type 'help' for the list of "
     "commands)\r\n"},
    {"EmptyModuleName",
     {"--module", "", "test.run"},
     2,
     "quorun: --module needs a FILE, not an empty name (try 'quorun --help')\r\n"},
    {"EmptyModuleNameWithEqualsSign",
     {"--module=", "test.run"},
     2,
     "quorun: --module needs a FILE, not an empty name (try 'quorun --help')\r\n"},
    {"TimeoutThatIsNotANumber",
     {"--timeout", "soon", "test.run"},
     2,
     "quorun: --timeout needs a whole number of SECONDS, not 'soon' (try 'quorun --help')\r\n"},
    {"UnknownOption",
     {"--bogus", "test.run"},
     2,
     testsupport::JoinLines({"quorun: unknown option '--bogus' (try 'quorun --help')"})},
    {"ModuleOptionWithoutFile",
     {"test.run", "--module"},
     2,
     testsupport::JoinLines({"quorun: --module needs a FILE (try 'quorun --help')"})},
    {"JUnitOptionGivenTwice",
     {"--junit", "first.xml", "--junit=second.xml", "test.run"},
     2,
     "quorun: --junit may be given only once (try 'quorun --help')\r\n"},
    {"TimeoutOptionGivenTwice",
     {"--timeout=5", "--timeout", "9", "test.run"},
     2,
     "quorun: --timeout may be given only once (try 'quorun --help')\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Sessions, ExitStatus, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& inCase) {
                             // Gives each case a readable name, for example
                             // Sessions/ExitStatus.FollowsTheWorstOutcome/GreenRun, which a test
                             // filter can select.
                             return std::string(inCase.param.name);
                         });

// Three of the four console lines fail and the last one succeeds. Its listing in the output proves
// that the session went on, and the status shows that a later success does not clear an earlier
// error.
TEST(ExitStatusOnErrors, SessionGoesOnAfterEachError) {
    const ProcessResult result =
        ChildProcess(
            host_files::Quorun({"--module", kThrowingCommandModule, "--module", kMathModule,
                                "throw.standard", "nosuch", "throw.other", "test.list Primes"}))
            .Run();
    // The two "before the error" lines belong to the two throwing commands: output written before
    // an exception escapes is kept. The unknown command adds nothing here.
    EXPECT_EQ(result.out,
              testsupport::JoinLines({"before the error", "before the error",
                                      "Installed tests (Primes):", "-------------------------",
                                      "Primes.Small", "Primes.Sieve", ""}));
    // The diagnostics stand in the order of the console lines. Each JoinLines result ends with its
    // line break, so the three pieces can simply be concatenated.
    EXPECT_EQ(result.err,
              testsupport::JoinLines(
                  {"quorun: error in command 'throw.standard': the command failed on purpose"}) +
                  kUnknownNosuch +
                  testsupport::JoinLines({"quorun: error in command 'throw.other': an exception "
                                          "that is not a std::exception"}));
    EXPECT_EQ(result.ExitCode(), 2);
}

// The same "--help" without the double dash is an option that shows the usage and ends with 0, as
// the next test checks. After the double dash it is looked up as a command, which does not exist.
TEST(ExitStatusOnErrors, DoubleDashMakesEveryLaterArgumentAConsoleLine) {
    const ProcessResult result = ChildProcess(host_files::Quorun({"--", "--help"})).Run();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              testsupport::JoinLines(
                  {"quorun: unknown command '--help' (type 'help' for the list of commands)"}));
    EXPECT_EQ(result.ExitCode(), 2);
}

TEST(ExitStatusOnErrors, HelpOptionShowsUsage) {
    // The unknown command after the option would give status 2 and a diagnostic if it were
    // executed; the empty standard error and status 0 show that it is not.
    const ProcessResult result = ChildProcess(host_files::Quorun({"--help", "nosuch"})).Run();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text after the first blank line is left open.
    EXPECT_EQ(result.out.rfind("Usage: quorun [OPTION]... [LINE]...\r\n\r\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.ExitCode(), 0);
}

// A module that does not load ends the session before anything runs, with one line naming the
// file and the loader's reason.
struct UnloadableCase {
    const char* name;
    // Called inside the test body, not while the table is built, so a file is written only when
    // its case runs. It returns the path to hand to --module.
    std::string (*makeFile)();
    // Text that must occur somewhere in the diagnostic; the rest of the loader's wording is not
    // fixed.
    const char* reason;
};

// Names the case in test failures instead of dumping its bytes.
void PrintTo(const UnloadableCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

class UnloadableModule : public testing::TestWithParam<UnloadableCase> {};

// A module that loads comes first. The empty standard output therefore shows that the failure of
// the second one also keeps the tests of the first from running.
TEST_P(UnloadableModule, EndsTheSessionBeforeAnythingRuns) {
    const std::string file = GetParam().makeFile();
    const ProcessResult result =
        ChildProcess(host_files::Quorun({"--module", kMathModule, "--module", file, "test.run"}))
            .Run();
    EXPECT_EQ(result.out, "");
    const std::string expectedStart = "quorun: cannot load module '" + file + "': ";
    EXPECT_EQ(result.err.rfind(expectedStart, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    // JoinLines of one empty line is a bare line break of two bytes. Its first occurrence must
    // also be the end of the text: "a\r\n" has it at 1 and a size of 3, which fits, while
    // "a\r\nb\r\n" has it at 1 and a size of 6, which does not.
    EXPECT_EQ(result.err.find(testsupport::JoinLines({""})), result.err.size() - 2)
        << "not one line: " << result.err;
    EXPECT_EQ(result.ExitCode(), 2);
}

// Only names a path. The case depends on nothing creating a file of this name in the scratch
// folder.
std::string MissingFile() {
    return host_files::kScratchFolder + "/missing.so";
}

std::string TextFile() {
    const std::string file = host_files::kScratchFolder + "/not-a-module.so";
    // The temporary stream is destroyed at the end of this statement, so the text is written and
    // the file closed before quorun opens it.
    std::ofstream(file) << "this is text, not a shared object\n";
    return file;
}

const UnloadableCase kUnloadableCases[] = {
    {"MissingFile", &MissingFile, "No such file or directory"},
    {"TextFile", &TextFile, "not-a-module.so"},
};

INSTANTIATE_TEST_SUITE_P(Files, UnloadableModule, testing::ValuesIn(kUnloadableCases),
                         [](const testing::TestParamInfo<UnloadableCase>& inCase) {
                             // Copies the name into the std::string that the name generator has to
                             // return; the rules for StatusCase names hold here too.
                             return std::string(inCase.param.name);
                         });

} // namespace

// Declared tests as a host runs them: one suite per suite name in declaration order, nested
// suites, fixtures made fresh for every run, tables of cases, failures that name the test and
// escaping exceptions that become located failures while the run goes on.

#include "TraceText.h"
#include "Utf16.h"

#include <quorunittesting/Test.h>
#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestFailure.h>
#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/Testing.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace declared {
// Lives in a named namespace so that the type name in the expected trace reads declared::NullWhat.
// A null what() cannot be printed as text, and the trace shows a fixed phrase in its place.
struct NullWhat : std::exception {
    const char* what() const noexcept override { return nullptr; }
};
} // namespace declared

namespace {

// The static counters outlive the fixture objects, so they tell how many were made and destroyed
// across runs, while value belongs to one object and starts at 0.
struct Counter {
    Counter() { ++constructed; }
    ~Counter() { ++destroyed; }
    int value = 0;
    static int constructed;
    static int destroyed;
};
int Counter::constructed = 0;
int Counter::destroyed = 0;

struct Row {
    const char* name;
    int left;
    int right;
    int sum;
};
// The first field becomes the last part of the case's path, as in Declared.Sums.small. The first
// row holds (1 + 2 is 3); the second fails on purpose, as 2 + 2 gives 4 against 5.
const Row kRows[] = {{"small", 1, 2, 3}, {"wrong", 2, 2, 5}};

} // namespace

QUORUN_TEST(Declared, Passes) {
    QUORUN_CHECK_EQ(1, 1);
}
QUORUN_TEST(Declared, Fails) {
    QUORUN_CHECK_EQ(2 + 2, 5);
}
QUORUN_TEST(Declared.Inner, Nested) {
    // The check sits in a lambda, yet the failure is expected to name Nested as its function, not
    // the lambda's call operator.
    const auto inLambda = [] { QUORUN_CHECK(false) << "from a lambda"; };
    inLambda();
}
QUORUN_TEST(Declared, ThrowsStandard) {
    throw std::runtime_error("boom");
}
// An int carries no message, so the expected failure gives the type name alone.
QUORUN_TEST(Declared, ThrowsInt) {
    throw 7;
}
QUORUN_TEST(Declared, ThrowsNullWhat) {
    throw declared::NullWhat();
}
QUORUN_TEST_CASES(Declared, Sums, kRows, row) {
    QUORUN_CHECK_EQ(row.left + row.right, row.sum) << row.name;
}
// Comes after the failing and throwing tests; its log in the trace shows that the run got past
// them.
QUORUN_TEST(Declared, Last) {}

QUORUN_TEST_F(Counter, FreshEachRun) {
    QUORUN_CHECK_EQ(value, 0);
    // Leaves a mark on the fixture: if a second run reused this object, value would be 1 and the
    // check above would fail.
    ++value;
}

QUORUN_TEST(Café, Crème) {
    // The first word is encoded as the source file is, while \xE9 is a lone byte that does not
    // form a UTF-8 sequence. One message thus mixes both kinds of input.
    QUORUN_FAIL("très \xE9");
}

namespace {

using quorunittesting::TestDriver;

// The registered tests are installed before the first test of this suite and the driver is
// terminated after the last, so the calls to Run must fall between the two.
class DeclaredTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorunittesting::TestRegistry::InstallRegisteredTests(); }
    static void TearDownTestSuite() { TestDriver::Terminate(); }

    // Runs the tests that inPath selects and returns their trace with times, files and line
    // numbers masked, so that it can be compared as a whole.
    static std::string Run(const char* inPath) {
        vaziduze::oUTF16StringStream out;
        TestDriver& driver = *TestDriver::Instance();
        driver.Context().SetTraceOut(out);
        driver.Run(testsupport::U(inPath));
        // The stream is a local, so the trace output is pointed elsewhere before it goes out of
        // scope.
        driver.Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
        return testsupport::MaskTrace(testsupport::Narrow(out.str()));
    }
};

// A test's log: the lines of a passed test, or of a failed one with its failure text.
std::string Log(const std::string& inPath, const std::string& inFailure = "") {
    std::string text = testsupport::JoinLines(
        {"Running: " + inPath, "Test: root." + inPath, "Elapsed Time: <time>"});
    if (!inFailure.empty()) {
        text += inFailure + "\r\n";
    }
    // The extra line end makes the blank line that closes a test's log.
    return text + "\r\n";
}

// The function is the test's own name without its suites: Fails, not Declared.Fails.
std::string At(const std::string& inFunction) {
    return "; file: <file>; line: <line>; function: " + inFunction;
}

TEST_F(DeclaredTests, RunInDeclarationOrderAndNameTheTestInFailures) {
    // The nested suite's log stands where it was declared, between Fails and ThrowsStandard. Of
    // the nine tests, Passes, Sums.small and Last pass, which leaves the six listed as failed.
    const std::string expected =
        testsupport::JoinLines({"Running tests (Declared):", "-------------------------"}) +
        Log("Declared.Passes") + Log("Declared.Fails", "2 + 2 == 5 (4 vs 5)" + At("Fails")) +
        Log("Declared.Inner.Nested", "false: from a lambda" + At("Nested")) +
        Log("Declared.ThrowsStandard",
            "uncaught exception std::runtime_error: boom" + At("ThrowsStandard")) +
        Log("Declared.ThrowsInt", "uncaught exception int" + At("ThrowsInt")) +
        Log("Declared.ThrowsNullWhat",
            "uncaught exception declared::NullWhat: (what() gave null)" + At("ThrowsNullWhat")) +
        Log("Declared.Sums.small") +
        Log("Declared.Sums.wrong", "row.left + row.right == row.sum (4 vs 5): wrong" + At("Sums")) +
        Log("Declared.Last") + "\r\n" +
        testsupport::JoinLines(
            {"Total Test Time: <time>", "", "Test Summary:", "    9 test(s) were run.",
             "    6 test(s) failed.", "    Failed tests:", "        root.Declared.Fails",
             "        root.Declared.Inner.Nested", "        root.Declared.ThrowsStandard",
             "        root.Declared.ThrowsInt", "        root.Declared.ThrowsNullWhat",
             "        root.Declared.Sums.wrong"});
    EXPECT_EQ(Run("Declared"), expected);
}

TEST_F(DeclaredTests, ChecksOnUnprintableValuesPass) {
    // The leading spaces are part of the match: without them, a count such as 10 failed would
    // match too.
    EXPECT_NE(Run("Light").find("    0 test(s) failed."), std::string::npos);
}

TEST_F(DeclaredTests, MakeAFreshFixtureForEveryRun) {
    // Taken first so that the check below counts just the two runs of this test, whatever was
    // constructed earlier.
    const int constructedBefore = Counter::constructed;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Run("Counter"),
                  testsupport::JoinLines({"Running tests (Counter):", "------------------------"}) +
                      Log("Counter.FreshEachRun") + "\r\n" +
                      testsupport::JoinLines({"Total Test Time: <time>", "", "Test Summary:",
                                              "    1 test(s) were run.", "    0 test(s) failed."}));
    }
    EXPECT_EQ(Counter::constructed - constructedBefore, 2);
    // Compares the totals, so a fixture still alive after its run would show up here.
    EXPECT_EQ(Counter::destroyed, Counter::constructed);
}

// A UTF-8 suite is selected by typing its name; the failure text shows its characters, and a
// byte that is not UTF-8 keeps its own value.
TEST_F(DeclaredTests, NonAsciiNamesAreReadableAndSelectable) {
    // A hex escape takes in the hex digits that follow it, so in these literals the next character
    // must not be one; the m after \xA8 and the dot after \xA9 end the escape.
    const std::string run = Run("Caf\xC3\xA9");
    EXPECT_NE(run.find("Running: Caf\xC3\xA9.Cr\xC3\xA8me\r\n"), std::string::npos) << run;
    // The lone byte E9 comes out as the character U+00E9, which is C3 A9 once the trace is
    // narrowed to UTF-8.
    EXPECT_NE(run.find("tr\xC3\xA8s \xC3\xA9" + At("Cr\xC3\xA8me") + "\r\n"), std::string::npos)
        << run;
}

} // namespace

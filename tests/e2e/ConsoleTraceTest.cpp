// A host's view: tests registered through the exported interface of the shared library, listed
// and run through the console commands.

#include "GoldenFile.h"
#include "TestBodies.h"
#include "TestDoubles.h"
#include "TraceText.h"
#include "Utf16.h"

#include <quorunittesting/quorunittesting.h>

#include <gtest/gtest.h>

#include <string>

using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using testsupport::U;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16String;
namespace CommandRegistry = vaziduze::console::CommandRegistry;

namespace {

// This is a template argument of FailWith in MakeMath, so it has to be a compile-time constant.
// Its parts reappear in kDivisionFailure, and the two change together.
constexpr testsupport::FailureText kFailDivisionText{"1 + 1 == 3", "Math.cpp", 12, "Div"};

// The order of the AddTest calls is the order in which a suite's cases are listed and run, so Add
// has passed by the time Div fails.
quorunittesting::Test* MakeMath() {
    auto* math = new TestSuite("Math");
    math->AddTest(new TestFunction(U("Add"), &testsupport::Pass));
    math->AddTest(new TestFunction(U("Div"), &testsupport::FailWith<kFailDivisionText>));
    return math;
}

// Open stops the run, so Close, added after it, is a case that a full run must not reach.
quorunittesting::Test* MakeNet() {
    auto* net = new TestSuite("Net");
    net->AddTest(new TestFunction(U("Open"), &testsupport::StopRun));
    net->AddTest(new TestFunction(U("Close"), &testsupport::Pass));
    return net;
}

// A case without a suite around it, so its whole path is "Ping".
quorunittesting::Test* MakePing() {
    return new TestFunction(U("Ping"), &testsupport::Pass);
}

// A run's trace compared with its golden file under tests/golden/e2e/.
::testing::AssertionResult MatchesGolden(const char* inName, const UTF16String& inTrace) {
    return testsupport::MatchesGolden(std::string("e2e/") + inName + ".txt",
                                      testsupport::Narrow(inTrace));
}

// The failure text of Math.Div as the library writes it, location included (the golden files
// hold it masked).
const char* const kDivisionFailure = "\r\n1 + 1 == 3; file: Math.cpp; line: 12; function: Div\r\n";

// The underline is as long as the heading, 16 characters, and the last, empty entry stands for the
// blank line that ends a listing.
const std::string kEmptyListing =
    testsupport::JoinLines({"Installed tests:", std::string(16, '-'), ""});

// A host that registered Ping, Net and Math (in that order), initialized the library and
// installed the tests.
class ConsoleTraceTest : public ::testing::Test {
protected:
    // The names are registered out of alphabetical order, so a listing that merely kept this order
    // would fail the first test. Installation comes last because it works on what is registered by
    // then.
    void SetUp() override {
        quorunittesting::TestRegistry::RegisterTest(U("Ping"), &MakePing);
        quorunittesting::TestRegistry::RegisterTest(U("Net"), &MakeNet);
        quorunittesting::TestRegistry::RegisterTest(U("Math"), &MakeMath);
        session.InstallRegisteredTests();
    }

    // The check on the command's result does not end the test, so the caller still gets the reply
    // and can compare it.
    static UTF16String Execute(const char* inLine) {
        oUTF16StringStream reply;
        EXPECT_TRUE(CommandRegistry::Execute(U(inLine), reply)) << inLine;
        return reply.str();
    }

    // Google Test builds a new fixture for each test, so each one has its own session, constructed
    // before SetUp runs.
    testsupport::LibrarySession session;
};

// Sorting applies to the registered names, Math, Net and Ping. Inside a suite the order of adding
// stays, which is why Net.Open precedes Net.Close.
TEST_F(ConsoleTraceTest, ListWithEmptyPathShowsEveryTestInNameOrder) {
    EXPECT_EQ(Execute("test.list"),
              U(testsupport::JoinLines({"Installed tests:", "----------------", "Math.Add",
                                        "Math.Div", "Net.Open", "Net.Close", "Ping", ""})));
}

TEST_F(ConsoleTraceTest, RunWithEmptyPathStopsAtTestErrorAndSummarizes) {
    const UTF16String trace = Execute("test.run");
    EXPECT_TRUE(MatchesGolden("run-all", trace));
    // The golden comparison cannot notice a wrong file, line or function, as these are masked
    // there, so the unmasked text is looked up here.
    EXPECT_NE(testsupport::Narrow(trace).find(kDivisionFailure), std::string::npos);
    const quorunittesting::RunOutcome outcome =
        quorunittesting::TestDriver::Instance()->LastRunOutcome();
    // Math.Add, Math.Div and Net.Open run, and the last two fail, which gives 3 and 2. Net.Close
    // and Ping are not reached, yet the run counts as completed.
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.runCount, 3);
    EXPECT_EQ(outcome.failedCount, 2);
}

TEST_F(ConsoleTraceTest, RunOfOneSuiteIgnoresLetterCase) {
    const UTF16String trace = Execute("test.run math");
    EXPECT_TRUE(MatchesGolden("run-math", trace));
    EXPECT_NE(testsupport::Narrow(trace).find(kDivisionFailure), std::string::npos);
}

TEST_F(ConsoleTraceTest, PathsThatSelectNothingGiveHeadingAndEmptySummary) {
    // Both underlines follow the length of their heading with the path included, 26 characters
    // here and 24 for the run. Selecting nothing is still a successful command, as Execute checks.
    EXPECT_EQ(Execute("test.list Nowhere"),
              U(testsupport::JoinLines(
                  {"Installed tests (Nowhere):", "--------------------------", ""})));
    EXPECT_EQ(Execute("test.run Nowhere"),
              U(testsupport::JoinLines({"Running tests (Nowhere):", "------------------------", "",
                                        "Total Test Time: 00:00:00 clock ticks.   (0 ms)", "",
                                        "Test Summary:", "    0 test(s) were run.",
                                        "    0 test(s) failed."})));
}

TEST_F(ConsoleTraceTest, RunAfterTerminateAndNewInitializeUsesFreshlyInstalledTests) {
    Execute("test.run");
    quorunittesting::Terminate();
    quorunittesting::Initialize();
    // Terminate drops the installed tests, and Initialize alone does not bring them back.
    EXPECT_EQ(Execute("test.list"), U(kEmptyListing));

    // The registrations outlived Terminate, so installing again is enough and SetUp's RegisterTest
    // calls are not repeated.
    quorunittesting::TestRegistry::InstallRegisteredTests();
    EXPECT_TRUE(MatchesGolden("run-math", Execute("test.run math")));
}

TEST_F(ConsoleTraceTest, ErrorEscapingCommandReachesHostAndNextRunIsClean) {
    const testsupport::ScopedContractDialogHandler noDialog;
    {
        // The validator lasts until the end of this block, so the second run below works without
        // it, while noDialog covers both runs.
        const testsupport::ScopedAddressValidator everyAddressInvalid;
        // Execute would lose the reply when the command throws. A stream of the test's own keeps
        // the heading that was written before the error.
        oUTF16StringStream reply;
        EXPECT_THROW(CommandRegistry::Execute(U("test.run Net"), reply), vaziduze::Error);
        EXPECT_EQ(testsupport::Narrow(reply.str()),
                  testsupport::JoinLines({"Running tests (Net):", "--------------------"}));
    }

    EXPECT_TRUE(MatchesGolden("run-math", Execute("test.run math")));
}

} // namespace

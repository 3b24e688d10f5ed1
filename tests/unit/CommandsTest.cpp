/*
 * Checks the console commands test.list and test.run from their registration to the text they
 * reply with. A command line goes to the command registry, which finds the command and passes it
 * the rest of the line; the command points the driver's context at the reply stream and lets the
 * driver list or run the tests. The expected text is either written out here or obtained by asking
 * the driver directly. Registry and driver are shared by the whole process, so the fixture
 * initializes the library before a test and terminates it afterwards.
 */
#include "DriverState.h"
#include "TestBodies.h"
#include "TestDoubles.h"
#include "TraceText.h"
#include "Utf16.h"

#include "commands/CommandTexts.h"
#include "commands/List.h"
#include "commands/Run.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>
#include <vaziduze/Debug.h>
#include <vaziduze/Error.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using quorunittesting::TestContext;
using quorunittesting::TestDriver;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using testsupport::U;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16String;
namespace CommandRegistry = vaziduze::console::CommandRegistry;
namespace commands = quorunittesting::commands::test;

namespace {

// Both help texts are spelled out here instead of being taken from CommandTexts.h, so that a
// change of the library's texts makes a test fail.
const char* const kListHelp =
    "test.list <test path> - lists all registered tests starting at the specified path.";
const char* const kRunHelp =
    "test.run <test path> - runs the test and all sub tests at the specified path.";
// The dashes are as many as the characters of the heading: "Installed tests:" has 16. The empty
// string stands for the blank line that closes a listing.
const std::string kEmptyListing =
    testsupport::JoinLines({"Installed tests:", std::string(16, '-'), ""});

// Math { Add, Div } and Ping under the root of the current driver.
void AddTests() {
    auto* math = new TestSuite("Math");
    math->AddTest(new TestFunction(U("Add"), &testsupport::Pass));
    math->AddTest(new TestFunction(U("Div"), &testsupport::Pass));
    TestDriver::Instance()->AddTest(math);
    TestDriver::Instance()->AddTest(new TestFunction(U("Ping"), &testsupport::Pass));
}

// Expects the registry to know the command, and returns everything inReply holds, not just what
// this line added; pass a fresh stream to see one command's reply.
UTF16String Execute(const char* inLine, oUTF16StringStream& inReply) {
    EXPECT_TRUE(CommandRegistry::Execute(U(inLine), inReply)) << inLine;
    return inReply.str();
}

// What the driver writes for a listing of inPath, asked directly.
UTF16String DirectListing(const UTF16String& inPath) {
    // Bypasses registry and command, so that a difference from a command's reply points to how the
    // argument was handed on.
    oUTF16StringStream trace;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(trace);
    driver->List(inPath);
    return trace.str();
}

// GoogleTest builds a new fixture object for each test, so every test starts with a freshly
// initialized library, and the session's destructor terminates it also when an assertion has
// failed.
class CommandsTest : public ::testing::Test {
protected:
    testsupport::LibrarySession session;
};

TEST_F(CommandsTest, InitializeRegistersBothCommandsWithTheirHelpTextsAndNoDriver) {
    const std::vector<vaziduze::console::CommandInfo> registered = CommandRegistry::ListCommands();
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].name, U("test.list"));
    EXPECT_EQ(registered[0].help, U(kListHelp));
    EXPECT_EQ(registered[1].name, U("test.run"));
    EXPECT_EQ(registered[1].help, U(kRunHelp));
    // Generation 0 means that no driver exists: Initialize registers the commands but does not
    // create one.
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
}

TEST_F(CommandsTest, TerminateUnregistersBothAndDestroysDriver) {
    // Adding tests brings a driver into being, so that Terminate has one to destroy.
    AddTests();
    quorunittesting::Terminate();
    EXPECT_TRUE(CommandRegistry::ListCommands().empty());
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
    oUTF16StringStream reply;
    // An unknown command makes Execute return false and leaves the reply untouched.
    EXPECT_FALSE(CommandRegistry::Execute(U("test.list"), reply));
    EXPECT_FALSE(CommandRegistry::Execute(U("test.run"), reply));
    EXPECT_TRUE(reply.str().empty());
    quorunittesting::Terminate(); // without Initialize: harmless
}

TEST_F(CommandsTest, SecondInitializeKeepsOneCommandOfEachName) {
    // The fixture has already initialized the library, so this is the second call.
    quorunittesting::Initialize();
    EXPECT_EQ(CommandRegistry::ListCommands().size(), 2u);
    oUTF16StringStream reply;
    EXPECT_EQ(Execute("test.list", reply), U(kEmptyListing));
}

// A module that initializes the library while it loads: the library's commands belong to no
// scope, so dropping the module's scope leaves them, while a command of the module goes.
TEST_F(CommandsTest, InitializeInsideARegistrationScopeRegistersOutsideEveryScope) {
    namespace registry = quorunittesting::TestRegistry;
    // Undoes the fixture's Initialize, which ran with no scope open; otherwise the call below
    // would find the commands already registered and prove nothing about scopes.
    quorunittesting::Terminate();
    const registry::RegistrationScope outer = registry::OpenRegistrationScope();
    const registry::RegistrationScope inner = registry::OpenRegistrationScope();
    quorunittesting::Initialize();
    // Registered while both scopes are open, for contrast with the library's commands. The factory
    // is never called; any would do.
    CommandRegistry::RegisterCommand(U("module.own"), U("help"), &commands::Run::Create);
    registry::CloseRegistrationScope(inner);
    registry::CloseRegistrationScope(outer);
    registry::DropRegistrationScope(inner);
    registry::DropRegistrationScope(outer);

    // Two entries, not three: module.own went with its scope.
    const std::vector<vaziduze::console::CommandInfo> registered = CommandRegistry::ListCommands();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].name, U("test.list"));
    EXPECT_EQ(registered[1].name, U("test.run"));
    oUTF16StringStream reply;
    EXPECT_EQ(Execute("test.list", reply), U(kEmptyListing));
    quorunittesting::Terminate();
    EXPECT_TRUE(CommandRegistry::ListCommands().empty());
    quorunittesting::Initialize(); // for the fixture's Terminate
}

TEST(CommandFactories, CreateCommandsKeepingNameAndHelp) {
    using Factory = vaziduze::console::CommandFactory;
    for (const Factory factory : {Factory(&commands::List::Create), &commands::Run::Create}) {
        const std::unique_ptr<vaziduze::console::Command> command(factory(U("n"), U("h")));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->Name(), U("n"));
        EXPECT_EQ(command->Help(), U("h"));
    }
    // The loop above would also pass if the two factories were swapped, since it sees only name
    // and help text; the casts check the type each one creates.
    EXPECT_NE(
        dynamic_cast<commands::List*>(
            std::unique_ptr<vaziduze::console::Command>(commands::List::Create({}, {})).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<commands::Run*>(
                  std::unique_ptr<vaziduze::console::Command>(commands::Run::Create({}, {})).get()),
              nullptr);
}

TEST(CommandTexts, HoldTheFixedNamesAndHelpTexts) {
    EXPECT_EQ(commands::ListCommandName, U("test.list"));
    EXPECT_EQ(commands::ListCommandHelp, U(kListHelp));
    EXPECT_EQ(commands::RunCommandName, U("test.run"));
    EXPECT_EQ(commands::RunCommandHelp, U(kRunHelp));
}

TEST_F(CommandsTest, ListRightAfterInitializeShowsEmptyRoot) {
    oUTF16StringStream reply;
    EXPECT_EQ(Execute("test.list", reply), U(kEmptyListing));
}

struct ArgumentCase {
    const char* name;
    const char* text; // UTF-8
};

// Names the case in test names and messages.
void PrintTo(const ArgumentCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

// The argument text reaches the driver unchanged, whatever it holds.
class CommandArgumentTest : public CommandsTest,
                            public ::testing::WithParamInterface<ArgumentCase> {};

// The argument appears in the heading, so even a path that matches no test would reveal a changed
// text. For "Math" the heading is "Installed tests (Math):"; an empty argument leaves out the
// parentheses.
TEST_P(CommandArgumentTest, ListGivesTheArgumentTextToTheDriverUnchanged) {
    AddTests();
    const UTF16String argument = U(GetParam().text);
    oUTF16StringStream reply;
    ASSERT_TRUE(CommandRegistry::Execute(U("test.list ") + argument, reply));
    EXPECT_EQ(reply.str(), DirectListing(argument));
    EXPECT_EQ(testsupport::SplitLines(reply.str()).front(),
              argument.empty() ? "Installed tests:"
                               : "Installed tests (" + testsupport::Narrow(argument) + "):");
}

// No tests are added, so nothing runs and the total time is exactly zero, which lets the whole
// trace be compared without masking times.
TEST_P(CommandArgumentTest, RunGivesTheArgumentTextToTheDriverUnchanged) {
    const UTF16String argument = U(GetParam().text);
    oUTF16StringStream reply;
    ASSERT_TRUE(CommandRegistry::Execute(U("test.run ") + argument, reply));
    // The dashes below are counted in UTF-16 units of this heading: "Running tests (Math):" gives
    // 15 + 4 + 2 = 21, and a character outside the basic plane counts as two.
    const UTF16String heading =
        argument.empty() ? U("Running tests:") : U("Running tests (") + argument + U("):");
    // Compared as UTF-16 units: the argument may hold any unit. The first line end closes the
    // line of dashes.
    EXPECT_EQ(reply.str(),
              heading + U(testsupport::kLineEnd) + UTF16String(heading.size(), u'-') +
                  U(testsupport::JoinLines(
                      {"", "", "Total Test Time: 00:00:00 clock ticks.   (0 ms)", "",
                       "Test Summary:", "    0 test(s) were run.", "    0 test(s) failed."})));
}

// Six texts for two tests make twelve runs. Trailing blanks would expose trimming, the inner blank
// and tab a split into words, and the last text a loss in the conversion of surrogate pairs.
INSTANTIATE_TEST_SUITE_P(Texts, CommandArgumentTest,
                         ::testing::Values(ArgumentCase{"Empty", ""}, ArgumentCase{"Name", "Math"},
                                           ArgumentCase{"RootPath", "root.MATH.a"},
                                           ArgumentCase{"TrailingBlanks", "Ping  "},
                                           ArgumentCase{"InnerBlanks", "math. x\ty"},
                                           ArgumentCase{"OutsideBasicPlane", "\xF0\x9F\x98\x80"}));

// The registry drops blanks between name and argument, so leading blanks can reach a command only
// through a direct Invoke. The command objects made here are not the registered ones but use the
// same driver.
TEST_F(CommandsTest, InvokeKeepsEvenLeadingBlanksOfTheArgument) {
    AddTests();
    oUTF16StringStream listReply;
    commands::List(U("test.list"), U("help")).Invoke(U("  Ping"), listReply);
    EXPECT_EQ(listReply.str(), DirectListing(U("  Ping")));
    oUTF16StringStream runReply;
    commands::Run(U("test.run"), U("help")).Invoke(U("  Ping"), runReply);
    EXPECT_EQ(testsupport::SplitLines(runReply.str()).front(), "Running tests (  Ping):");
}

TEST_F(CommandsTest, ExecuteHandsTheRestOfTheLineToTheCommands) {
    AddTests();
    oUTF16StringStream reply;
    EXPECT_EQ(Execute("test.list math", reply), DirectListing(U("math")));
    oUTF16StringStream padded;
    // Blanks before the name and the blank, tab and blank behind it are dropped; the two trailing
    // blanks belong to the argument.
    EXPECT_EQ(Execute("  test.list \t Math.  ", padded), DirectListing(U("Math.  ")));
    oUTF16StringStream run;
    Execute("test.run math.div", run);
    EXPECT_EQ(testsupport::SplitLines(run.str()).front(), "Running tests (math.div):");
    // The path math.div selects Math.Div, so case does not matter for the match, while the heading
    // repeats the text as typed.
    EXPECT_EQ(TestDriver::Instance()->LastRunOutcome().runCount, 1);
}

TEST_F(CommandsTest, EachCommandWritesOnlyToItsOwnReplyAndContextKeepsTheLast) {
    AddTests();
    oUTF16StringStream listReply;
    oUTF16StringStream runReply;
    const UTF16String listing = Execute("test.list", listReply);
    Execute("test.run Ping", runReply);
    EXPECT_EQ(listReply.str(), listing);
    EXPECT_EQ(testsupport::SplitLines(listing),
              (std::vector<std::string>{"Installed tests:", std::string(16, '-'), "Math.Add",
                                        "Math.Div", "Ping", ""}));
    const std::string ran = testsupport::Narrow(runReply.str());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(ran.rfind("Running tests (Ping):\r\n", 0), 0u) << ran;
    EXPECT_NE(ran.find("Running: Ping\r\n"), std::string::npos) << ran;

    TestDriver* driver = TestDriver::Instance();
    // The same address: the context refers to the caller's stream itself and goes on doing so
    // after the command has returned. The direct List below therefore adds to runReply and leaves
    // listReply alone.
    EXPECT_EQ(&driver->Context().TraceOut(), &runReply);
    driver->List(U("Math.Div"));
    EXPECT_EQ(listReply.str(), listing);
    EXPECT_NE(testsupport::Narrow(runReply.str()).find("Math.Div\r\n\r\n"), std::string::npos);
}

TEST_F(CommandsTest, ListAfterTerminateAndNewInitializeShowsEmptyRoot) {
    AddTests();
    oUTF16StringStream before;
    EXPECT_NE(Execute("test.list", before), U(kEmptyListing));
    quorunittesting::Terminate();
    quorunittesting::Initialize();
    oUTF16StringStream after;
    EXPECT_EQ(Execute("test.list", after), U(kEmptyListing));
}

// The throwing suite is added last, so Add, Div and Ping have passed when the exception ends the
// first run; hence the three passed tests. The suite throws only once and is an ordinary one for
// the second run, whose count of 1 shows that the three earlier results were cleared.
TEST_F(CommandsTest, ExceptionFromDriverLeavesExecuteAndNextRunReportsOnlyItsOwnTests) {
    AddTests();
    TestDriver::Instance()->AddTest(new testsupport::SuiteThatThrowsOnce());
    oUTF16StringStream failed;
    EXPECT_THROW(CommandRegistry::Execute(U("test.run"), failed), std::runtime_error);
    EXPECT_EQ(CommandRegistry::ListCommands().size(), 2u);
    EXPECT_EQ(TestDriver::Instance()->Context().PassedTests().size(), 3u);

    oUTF16StringStream reply;
    const std::string ran = testsupport::Narrow(Execute("test.run Math.Add", reply));
    EXPECT_EQ(ran.find("Running: Ping"), std::string::npos) << ran;
    EXPECT_NE(ran.find("    1 test(s) were run.\r\n"), std::string::npos) << ran;
    EXPECT_EQ(TestDriver::Instance()->LastRunOutcome().runCount, 1);
}

TEST_F(CommandsTest, FailedSuiteContractLeavesExecuteAndNextCommandsWork) {
    AddTests();
    // Declared outside the block, so that it is in place for as long as the validator is and a
    // failed contract ends in an exception instead of a dialog.
    const testsupport::ScopedContractDialogHandler noDialog;
    {
        // Replaced only after the tree has been built, and put back at the end of the block,
        // because the commands below it must succeed.
        const testsupport::ScopedAddressValidator everySuiteInvalid;
        oUTF16StringStream failed;
        EXPECT_THROW(CommandRegistry::Execute(U("test.list"), failed), vaziduze::Error);
        EXPECT_THROW(CommandRegistry::Execute(U("test.run Ping"), failed), vaziduze::Error);
    }

    oUTF16StringStream listReply;
    // "Installed tests (Ping):" has 17 + 4 + 2 = 23 characters, hence 23 dashes.
    EXPECT_EQ(
        testsupport::SplitLines(Execute("test.list Ping", listReply)),
        (std::vector<std::string>{"Installed tests (Ping):", std::string(23, '-'), "Ping", ""}));
    oUTF16StringStream runReply;
    Execute("test.run Math", runReply);
    // Math selects the cases below it, Add and Div, which makes two; Ping lies outside that path.
    EXPECT_EQ(TestDriver::Instance()->LastRunOutcome().runCount, 2);
    EXPECT_EQ(testsupport::Narrow(runReply.str()).find("Running: Ping"), std::string::npos);
}

} // namespace

/*
 * Checks that tests and console commands registered while a registration scope is open can be
 * dropped together, as when a module is unloaded, without touching other registrations. A typical
 * test fills a scope through ScopeOf, installs the registered tests, and compares the listing
 * before and after the drop. Global counters of destroyed cases and commands show who deleted
 * what, and the fixture resets them for each test. The order that works is to close the scope,
 * terminate the driver if tests are installed, and then drop; the later tests pin what happens
 * when that order is broken.
 */
#include "IsolatedRegistryTest.h"
#include "TestDoubles.h"
#include "Utf16.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestDriver;
using quorunittesting::TestRegistry::RegistrationScope;
using testsupport::ListingOfInstalledTests;
using testsupport::Narrow;
using testsupport::U;
using vaziduze::oUTF16StringStream;
using vaziduze::UTF16String;
namespace CommandRegistry = vaziduze::console::CommandRegistry;
namespace TestRegistry = quorunittesting::TestRegistry;

namespace {

using Names = std::vector<std::string>;

// Counts its destructions, so that a test can tell a deleted test from a detached one.
int caseDestructions = 0;
// What the body of RunsBody does; nothing by default.
std::function<void()> body;

// A case whose destructor is counted and whose action is the global body, so a test can run code
// of its own in the middle of a driver run.
class CountedCase : public TestCaseBase {
public:
    explicit CountedCase(const char* inName) : TestCaseBase(U(inName)) {}
    ~CountedCase() override { ++caseDestructions; }
    void Execute(TestContext&) override {
        if (body) {
            body();
        }
    }
};

// The name is a template argument because a test is registered with a plain function pointer,
// which has no room for captured data. The listing shows this name, which may differ from the one
// the test is registered under.
template <const char* Name> quorunittesting::Test* MakeCase() {
    return new CountedCase(Name);
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char kFirst[] = "ScopeFirst";
constexpr char kSecond[] = "ScopeSecond";
constexpr char kThird[] = "ScopeThird";
constexpr char kShared[] = "ScopeShared";

int commandDestructions = 0;

// The counterpart of CountedCase for the command registry: its destructor tells whether a drop
// deletes the command or merely forgets its name.
class CountedCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    ~CountedCommand() override { ++commandDestructions; }
    void Invoke(const UTF16String&, vaziduze::UTF16OutputStream& inReply) override {
        inReply << Name();
    }
};

vaziduze::console::Command* MakeCommand(const UTF16String& inName, const UTF16String& inHelp) {
    return new CountedCommand(inName, inHelp);
}

Names Narrowed(const std::vector<UTF16String>& inNames) {
    Names names;
    for (const UTF16String& name : inNames) {
        names.push_back(Narrow(name));
    }
    return names;
}

// Tells whether the registry still finds the command by the result of Execute; the reply is thrown
// away.
bool CommandRuns(const char* inName) {
    oUTF16StringStream reply;
    return CommandRegistry::Execute(U(inName), reply);
}

// A scope that is opened, filled by inRegister and closed.
RegistrationScope ScopeOf(const std::function<void()>& inRegister) {
    // The handle returned is of a closed scope, ready to be dropped. Calls may nest: inRegister
    // can itself call ScopeOf, and the inner scope is then closed before this one, as the registry
    // demands.
    const RegistrationScope scope = TestRegistry::OpenRegistrationScope();
    inRegister();
    TestRegistry::CloseRegistrationScope(scope);
    return scope;
}

class RegistrationScopeTest : public testsupport::IsolatedRegistryTest {
protected:
    void SetUp() override {
        IsolatedRegistryTest::SetUp();
        // The counters are globals that outlive a single test, and the tests compare them with
        // absolute numbers.
        caseDestructions = 0;
        commandDestructions = 0;
        body = nullptr;
    }
    void TearDown() override {
        // The body may hold references to locals of the test that has just ended, so it is cleared
        // before the base class tears down.
        body = nullptr;
        IsolatedRegistryTest::TearDown();
    }
};

TEST_F(RegistrationScopeTest, DroppingForgetsTheScopesTestsAndCommandsOnly) {
    const RegistrationScope module = ScopeOf([] {
        TestRegistry::RegisterTest(U(kFirst), &MakeCase<kFirst>);
        TestRegistry::RegisterTest(U(kSecond), &MakeCase<kSecond>);
        CommandRegistry::RegisterCommand(U("scope.command"), U("help"), &MakeCommand);
    });
    // Outside the module's scope: stays when the module's scope goes.
    TestRegistry::RegisterTest(U(kThird), &MakeCase<kThird>);
    // The third test was registered after the scope was closed, so it is not among the scope's
    // names.
    EXPECT_EQ(Narrowed(TestRegistry::RegisteredTests(module)), (Names{kFirst, kSecond}));

    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(), "Installed tests:\r\n----------------\r\n"
                                         "ScopeFirst\r\nScopeSecond\r\nScopeThird\r\n\r\n");
    // The driver is terminated before the drop, so that no installed test belongs to the scope
    // when it goes. The three installed cases are deleted here.
    TestDriver::Terminate();
    EXPECT_EQ(caseDestructions, 3);

    TestRegistry::DropRegistrationScope(module);
    // Unlike the tests, which the driver owned, the command is deleted by the drop itself.
    EXPECT_EQ(commandDestructions, 1);
    EXPECT_FALSE(CommandRuns("scope.command"));
    // Installing again works from the registrations that are left, so only the test from outside
    // the scope comes back.
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(),
              "Installed tests:\r\n----------------\r\nScopeThird\r\n\r\n");
}

TEST_F(RegistrationScopeTest, SameNameInAnotherScopeIsNeitherRemovedNorRevived) {
    // Registered as ScopeShared but listed as ScopeFirst, the name its maker gives it. The listing
    // thus shows which of the two registrations won.
    const RegistrationScope first =
        ScopeOf([] { TestRegistry::RegisterTest(U(kShared), &MakeCase<kFirst>); });
    // A duplicate: dropped at once, and it stays dropped when the first one goes.
    const RegistrationScope second = ScopeOf([] {
        TestRegistry::RegisterTest(U(kShared), &MakeCase<kSecond>);
        TestRegistry::RegisterTest(U("ScopeOwn"), &MakeCase<kSecond>);
    });
    // The refused duplicate does not count as the second scope's, so dropping that scope cannot
    // take the first scope's test by its name.
    EXPECT_EQ(Narrowed(TestRegistry::RegisteredTests(second)), (Names{"ScopeOwn"}));

    TestRegistry::DropRegistrationScope(second);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(),
              "Installed tests:\r\n----------------\r\nScopeFirst\r\n\r\n");
    TestDriver::Terminate();

    TestRegistry::DropRegistrationScope(first);
    TestRegistry::InstallRegisteredTests();
    // An empty list: had the duplicate been kept in reserve, ScopeSecond would appear now.
    EXPECT_EQ(ListingOfInstalledTests(), "Installed tests:\r\n----------------\r\n\r\n");
}

TEST_F(RegistrationScopeTest, CommandRegisteredAgainUnderTheNameSurvivesTheDrop) {
    const RegistrationScope module = ScopeOf(
        [] { CommandRegistry::RegisterCommand(U("scope.again"), U("help"), &MakeCommand); });
    // Takes the scope's own command away by hand; the next line registers another under the same
    // name with no scope open. The drop must tell the two apart and not go by the name alone.
    CommandRegistry::UnregisterCommand(U("scope.again"));
    CommandRegistry::RegisterCommand(U("scope.again"), U("help"), &MakeCommand);
    TestRegistry::DropRegistrationScope(module);
    EXPECT_TRUE(CommandRuns("scope.again"));
    // No scope owns this command, so the test removes it itself.
    CommandRegistry::UnregisterCommand(U("scope.again"));
}

TEST_F(RegistrationScopeTest, RegistrationsBelongToTheInnermostOpenScope) {
    RegistrationScope inner{};
    const RegistrationScope outer = ScopeOf([&inner] {
        TestRegistry::RegisterTest(U("ScopeOuter"), &MakeCase<kFirst>);
        // The inner scope opens and closes while the outer one is still open.
        inner = ScopeOf([] {
            TestRegistry::RegisterTest(U("ScopeInner"), &MakeCase<kSecond>);
            CommandRegistry::RegisterCommand(U("scope.inner"), U("help"), &MakeCommand);
        });
        // With the inner scope closed, registrations go to the outer one again.
        CommandRegistry::RegisterCommand(U("scope.outer"), U("help"), &MakeCommand);
    });
    EXPECT_EQ(Narrowed(TestRegistry::RegisteredTests(outer)), (Names{"ScopeOuter"}));
    EXPECT_EQ(Narrowed(TestRegistry::RegisteredTests(inner)), (Names{"ScopeInner"}));

    // Nesting matters only while registering: dropping the outer scope leaves the inner one and
    // its command in place.
    TestRegistry::DropRegistrationScope(outer);
    EXPECT_FALSE(CommandRuns("scope.outer"));
    EXPECT_TRUE(CommandRuns("scope.inner"));
    TestRegistry::DropRegistrationScope(inner);
    EXPECT_FALSE(CommandRuns("scope.inner"));
    EXPECT_EQ(commandDestructions, 2);
}

TEST_F(RegistrationScopeTest, MisusedHandlesAreRefused) {
    const RegistrationScope outer = TestRegistry::OpenRegistrationScope();
    const RegistrationScope inner = TestRegistry::OpenRegistrationScope();
    // Scopes close in reverse order of opening, so the outer one cannot close before the inner
    // one.
    EXPECT_THROW(TestRegistry::CloseRegistrationScope(outer), std::logic_error);
    // A scope that is still open cannot be dropped.
    EXPECT_THROW(TestRegistry::DropRegistrationScope(inner), std::logic_error);
    TestRegistry::CloseRegistrationScope(inner);
    // Closed but not yet dropped, the handle is still known; closing it twice is an error of
    // order.
    EXPECT_THROW(TestRegistry::CloseRegistrationScope(inner), std::logic_error);
    TestRegistry::CloseRegistrationScope(outer);
    TestRegistry::DropRegistrationScope(inner);
    TestRegistry::DropRegistrationScope(outer);

    // Dropped handles and a default one are unknown to the registry, which is reported as
    // invalid_argument, a narrower type than the logic_error for a wrong order.
    for (const RegistrationScope gone : {inner, outer, RegistrationScope{}}) {
        EXPECT_THROW(TestRegistry::DropRegistrationScope(gone), std::invalid_argument);
        EXPECT_THROW(TestRegistry::CloseRegistrationScope(gone), std::invalid_argument);
        EXPECT_THROW(TestRegistry::RegisteredTests(gone), std::invalid_argument);
    }
}

TEST_F(RegistrationScopeTest, InstalledTestsOfADroppedScopeAreDetachedUndeleted) {
    const RegistrationScope module =
        ScopeOf([] { TestRegistry::RegisterTest(U(kFirst), &MakeCase<kFirst>); });
    TestRegistry::RegisterTest(U("ScopeStays"), &MakeCase<kSecond>);
    TestRegistry::InstallRegisteredTests();

    // The host's mistake: the module goes while its test is installed.
    TestRegistry::DropRegistrationScope(module);
    // The drop takes the test out of the tree without running its destructor.
    EXPECT_EQ(caseDestructions, 0);
    oUTF16StringStream out;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    // Both ways through the tree must refuse, and the message must tell the host how to recover.
    for (const auto& traverse : std::vector<std::function<void()>>{
             [driver] { driver->List(UTF16String()); }, [driver] { driver->Run(UTF16String()); }}) {
        try {
            traverse();
            ADD_FAILURE() << "a traversal reached a tree that lost tests of an unloaded module";
        } catch (const std::logic_error& inError) {
            EXPECT_NE(std::string(inError.what()).find("terminate the library"), std::string::npos)
                << inError.what();
        }
    }
    // The refusal comes before anything is written to the trace.
    EXPECT_TRUE(out.str().empty());

    // Terminating deletes what is still in the tree, never the detached test.
    TestDriver::Terminate();
    // The one destruction is that of the test registered as ScopeStays, which is listed below as
    // ScopeSecond.
    EXPECT_EQ(caseDestructions, 1);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(ListingOfInstalledTests(),
              "Installed tests:\r\n----------------\r\nScopeSecond\r\n\r\n");
}

TEST_F(RegistrationScopeTest, DropFromATestBodyIsRefused) {
    const RegistrationScope module =
        ScopeOf([] { TestRegistry::RegisterTest(U("ScopeBody"), &MakeCase<kFirst>); });
    TestRegistry::InstallRegisteredTests();
    std::string refusal;
    // The exception is caught inside the body and its text kept, because one that left the body
    // would be taken as the outcome of the test.
    body = [module, &refusal] {
        try {
            TestRegistry::DropRegistrationScope(module);
        } catch (const std::logic_error& inError) {
            refusal = inError.what();
        }
    };
    oUTF16StringStream out;
    TestDriver::Instance()->Context().SetTraceOut(out);
    TestDriver::Instance()->Run(UTF16String());
    EXPECT_EQ(refusal, "a registration scope cannot be dropped while a listing or run of the "
                       "tests is in progress");
    // The refused drop does not disturb the run, which still counts its test.
    EXPECT_EQ(TestDriver::Instance()->LastRunOutcome().runCount, 1);

    TestDriver::Terminate();
    // With the driver terminated, the same drop is accepted.
    TestRegistry::DropRegistrationScope(module);
}

} // namespace

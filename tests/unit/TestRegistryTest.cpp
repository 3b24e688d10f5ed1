/*
 * Checks how factories registered under a name become tests in the driver's root suite. Each test
 * registers some of the small factories below, then installs them or looks one up, and reads the
 * result through RootChildren and the call counters. Together the tests fix when a factory is
 * called, which instance is reused, and what happens when a factory gives null or throws. The
 * counters and the throw switch are globals, so the fixture resets them before each test.
 */
#include "IsolatedRegistryTest.h"
#include "TestBodies.h"
#include "Utf16.h"

#include "DriverState.h"
#include "RegistryTable.h"

#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using quorunittesting::FindRegisteredTest;
using quorunittesting::TestContext;
using quorunittesting::TestDriver;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using testsupport::U;
using vaziduze::UTF16String;
namespace TestRegistry = quorunittesting::TestRegistry;

namespace {

// How often each factory below was called in this process.
struct FactoryCalls {
    int a = 0;
    int b = 0;
    int secondA = 0;
    int late = 0;
    int failing = 0;
};
FactoryCalls calls;
bool failingFactoryThrows = true;

// The test is allocated with new and handed over as a raw pointer. Once installed it belongs to
// the root suite, which deletes it.
quorunittesting::Test* NewCase(const char* inName) {
    return new TestFunction(U(inName), &testsupport::Pass);
}

quorunittesting::Test* MakeA() {
    ++calls.a;
    return NewCase("A");
}
quorunittesting::Test* MakeB() {
    ++calls.b;
    return NewCase("B");
}
// Its test has a name of its own, so a wrongly used second registration would show in the list of
// children as well as in the counter.
quorunittesting::Test* MakeSecondA() {
    ++calls.secondA;
    return NewCase("SecondA");
}
quorunittesting::Test* MakeZeta() {
    return NewCase("Zeta");
}
quorunittesting::Test* MakeAlpha() {
    return NewCase("alpha");
}
// The name differs from the one it is registered under, which lets a test tell the two apart.
quorunittesting::Test* MakeOwnNameZed() {
    return NewCase("Zed");
}
quorunittesting::Test* MakeSuiteAlpha() {
    auto* suite = new TestSuite("Alpha");
    suite->AddTest(NewCase("One"));
    return suite;
}
// Gives null on its first call and a test from then on.
quorunittesting::Test* MakeLate() {
    // The counter is raised before the comparison, so the first call sees 1 and gives null, and
    // the second sees 2 and gives a test.
    return ++calls.late == 1 ? nullptr : NewCase("Late");
}
// Throws while failingFactoryThrows is set.
quorunittesting::Test* MakeFailing() {
    // Counted before the throw, so failed attempts show in the counter too.
    ++calls.failing;
    if (failingFactoryThrows) {
        throw std::runtime_error("factory failed");
    }
    return NewCase("Failing");
}

// Records the names of the tests directly beneath the suite it is handed to.
class ChildNames : public quorunittesting::TestVisitor {
public:
    // Records before going deeper, so the root is seen at depth 0 and skipped, and its child
    // suites are seen at depth 1 and noted. Only the root gets true back. A child suite raises
    // depth to 2 and is not descended into.
    bool EnterSuite(TestSuite& inSuite) override {
        Record(inSuite);
        return ++depth == 1;
    }
    bool VisitTestCase(quorunittesting::TestCaseBase& inCase) override {
        Record(inCase);
        return true;
    }
    // Depth stays balanced only if a suite whose EnterSuite returned false is left as well.
    // Without that call depth would stay at 2 and later siblings would not be recorded.
    bool LeaveSuite(TestSuite&) override {
        --depth;
        return true;
    }

    std::vector<std::string> names;

private:
    void Record(const quorunittesting::Test& inTest) {
        if (depth == 1) {
            names.push_back(testsupport::Narrow(inTest.NameReference()));
        }
    }
    int depth = 0;
};

std::vector<std::string> RootChildren() {
    ChildNames visitor;
    quorunittesting::driver::RootSuite().Accept(visitor);
    return visitor.names;
}

using Names = std::vector<std::string>;

class TestRegistryTest : public testsupport::IsolatedRegistryTest {
protected:
    void SetUp() override {
        // The override hides the base version, so the base fixture's own preparation has to be
        // called explicitly.
        IsolatedRegistryTest::SetUp();
        calls = FactoryCalls();
        failingFactoryThrows = true;
    }
};

TEST_F(TestRegistryTest, InstallsInAscendingOrderOfRegisteredNameByCodeUnit) {
    TestRegistry::RegisterTest(U("alpha"), &MakeAlpha);
    TestRegistry::RegisterTest(U("B"), &MakeB);
    TestRegistry::RegisterTest(U("Zeta"), &MakeZeta);
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::InstallRegisteredTests();
    // Capital letters have lower code units than small ones: A is 0x41, Z is 0x5A and a is 0x61.
    // So "alpha" comes last, where an order that ignores case would put it second.
    EXPECT_EQ(RootChildren(), (Names{"A", "B", "Zeta", "alpha"}));
}

TEST_F(TestRegistryTest, FirstRegistrationOfNameWins) {
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::RegisterTest(U("A"), &MakeSecondA);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(RootChildren(), (Names{"A"}));
    EXPECT_EQ(calls.a, 1);
    // The second factory is not even called, so no unused test is created.
    EXPECT_EQ(calls.secondA, 0);
}

TEST_F(TestRegistryTest, EmptyRegistryOnlyMakesSureDriverExists) {
    // Generation 0 means that no driver exists yet. Without this precondition the later check for
    // a nonzero value would prove nothing.
    ASSERT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
    TestRegistry::InstallRegisteredTests();
    EXPECT_NE(quorunittesting::driver::CurrentGeneration(), 0u);
    EXPECT_EQ(quorunittesting::driver::RootSuite().TestCount(), 0u);
}

TEST_F(TestRegistryTest, RegisteredNamePlacesTestButPathsUseItsOwnName) {
    TestRegistry::RegisterTest(U("a"), &MakeOwnNameZed);
    TestRegistry::RegisterTest(U("b"), &MakeSuiteAlpha);
    TestRegistry::InstallRegisteredTests();
    // The registered names "a" and "b" decide the order. Sorting by the tests' own names would put
    // Alpha before Zed.
    EXPECT_EQ(RootChildren(), (Names{"Zed", "Alpha"}));

    vaziduze::oUTF16StringStream trace;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(trace);
    driver->List(U("b"));
    driver->List(U("alpha"));
    // Listing by the registered name "b" finds nothing, while "alpha" finds Alpha.One without
    // regard to case. The underline is as long as its heading: "Installed tests (b):" has 20
    // characters and the other heading 24.
    EXPECT_EQ(testsupport::SplitLines(trace.str()),
              (Names{"Installed tests (b):", std::string(20, '-'), "", //
                     "Installed tests (alpha):", std::string(24, '-'), "Alpha.One", ""}));
}

TEST_F(TestRegistryTest, FindOnUnregisteredNameReturnsNullAndCreatesNothing) {
    TestRegistry::RegisterTest(U("A"), &MakeA);
    // Lookup compares names exactly, unlike the selection used for listing, so "a" does not find
    // "A".
    EXPECT_EQ(FindRegisteredTest(U("a")), nullptr);
    EXPECT_EQ(FindRegisteredTest(UTF16String()), nullptr);
    EXPECT_EQ(calls.a, 0);
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
}

TEST_F(TestRegistryTest, FindCreatesOnceAndInstallationAddsThatInstance) {
    TestRegistry::RegisterTest(U("A"), &MakeA);
    quorunittesting::Test* found = FindRegisteredTest(U("A"));
    ASSERT_NE(found, nullptr);
    // The entry keeps the instance it created, so a second lookup returns the same pointer and
    // calls no factory.
    EXPECT_EQ(FindRegisteredTest(U("A")), found);
    EXPECT_EQ(calls.a, 1);
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(),
              0u); // a lookup adds the test to no suite

    TestRegistry::InstallRegisteredTests(); // the root suite now owns it
    EXPECT_EQ(calls.a, 1);
    EXPECT_EQ(RootChildren(), (Names{"A"}));
    // Installing hands the instance to the root suite, but the entry still knows it and lookups go
    // on finding it.
    EXPECT_EQ(FindRegisteredTest(U("A")), found);
}

TEST_F(TestRegistryTest, SecondInstallationAddsOnlyWhatWasRegisteredSince) {
    TestRegistry::RegisterTest(U("B"), &MakeB);
    TestRegistry::InstallRegisteredTests();
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::InstallRegisteredTests();
    // Nothing was registered since the previous call, so this one must add nothing. A repeated
    // entry would show in the list of children.
    TestRegistry::InstallRegisteredTests();
    // A joins after B: children keep the order in which they were added.
    EXPECT_EQ(RootChildren(), (Names{"B", "A"}));
    EXPECT_EQ(calls.a, 1);
    EXPECT_EQ(calls.b, 1);
}

TEST_F(TestRegistryTest, InstallationAfterTerminateCreatesFreshTests) {
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::RegisterTest(U("B"), &MakeB);
    TestRegistry::InstallRegisteredTests();
    TestDriver::Terminate(); // deletes both tests with the root suite

    // The registrations outlive the driver but their instances do not, so each factory has to be
    // called a second time.
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(RootChildren(), (Names{"A", "B"}));
    EXPECT_EQ(calls.a, 2);
    EXPECT_EQ(calls.b, 2);

    // The new instances are alive: running them touches every one.
    vaziduze::oUTF16StringStream trace;
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(trace);
    driver->Run(UTF16String());
    EXPECT_EQ(driver->LastRunOutcome().runCount, 2);
}

TEST_F(TestRegistryTest, LookupAfterTerminateGivesFreshTestThatNextInstallationAdds) {
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::InstallRegisteredTests();
    TestDriver::Terminate();

    // The instance created earlier was deleted with the root suite. The lookup must notice this
    // and call the factory again instead of returning the old pointer.
    quorunittesting::Test* fresh = FindRegisteredTest(U("A"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(calls.a, 2);
    EXPECT_EQ(fresh->NameReference(), U("A"));

    TestRegistry::InstallRegisteredTests();
    // Still 2, because the installation takes the instance that the lookup just created.
    EXPECT_EQ(calls.a, 2);
    EXPECT_EQ(RootChildren(), (Names{"A"}));
}

TEST_F(TestRegistryTest, NullFromFactoryAddsNothingAndIsAskedAgain) {
    TestRegistry::RegisterTest(U("Late"), &MakeLate);
    // A null factory pointer is accepted at registration and later treated like a factory that
    // gives no test.
    TestRegistry::RegisterTest(U("NoFactory"), nullptr);
    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(quorunittesting::driver::RootSuite().TestCount(), 0u);
    EXPECT_EQ(FindRegisteredTest(U("NoFactory")), nullptr);

    TestRegistry::InstallRegisteredTests();
    EXPECT_EQ(RootChildren(), (Names{"Late"}));
    // One call for each installation. The null result was not remembered as final, so the second
    // attempt could succeed.
    EXPECT_EQ(calls.late, 2);
}

TEST_F(TestRegistryTest, ThrowingFactoryStopsInstallationWhichLaterContinues) {
    // The names A, F and Z put the failing entry in the middle, so the tests can see what happens
    // both before and after it. The test installed for Z is itself named B.
    TestRegistry::RegisterTest(U("A"), &MakeA);
    TestRegistry::RegisterTest(U("F"), &MakeFailing);
    TestRegistry::RegisterTest(U("Z"), &MakeB);
    EXPECT_THROW(TestRegistry::InstallRegisteredTests(), std::runtime_error);
    // Entries handled before the exception stay installed; nothing is rolled back.
    EXPECT_EQ(RootChildren(), (Names{"A"}));
    EXPECT_EQ(calls.b, 0); // the entry after the failing one was not created

    EXPECT_THROW(FindRegisteredTest(U("F")), std::runtime_error);
    EXPECT_EQ(calls.failing, 2); // the failing entry kept no instance

    failingFactoryThrows = false;
    TestRegistry::InstallRegisteredTests();
    // The retry skips A, which is already a child, and goes on with the entry that failed before.
    // The counters below confirm it: A was created once, and the failing factory was called twice
    // with an exception and once with success.
    EXPECT_EQ(RootChildren(), (Names{"A", "Failing", "B"}));
    EXPECT_EQ(calls.a, 1);
    EXPECT_EQ(calls.failing, 3);
}

} // namespace

// A test body that executes a console command of the library (a module testing its own
// console, say) must not wreck the run it is part of: the nested listing or run is refused
// with an error, which the runner reports as the body's "Unknown Error!", and the outer run
// keeps its stream, its selection and its results.

#include "GoldenFile.h"
#include "TestBodies.h"
#include "TestDoubles.h"
#include "TraceText.h"
#include "Utf16.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestDriver.h"

#include <vaziduze/Console.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quorunittesting;
using testsupport::U;

bool nestedCommandFound = false;

template <const char* Line> void ExecutesNested(TestFunction&, TestContext&) {
    vaziduze::oUTF16StringStream reply;
    nestedCommandFound = vaziduze::console::CommandRegistry::Execute(U(Line), reply);
}

constexpr char kList[] = "test.list";
constexpr char kRun[] = "test.run Before";

class NestedCommand : public ::testing::TestWithParam<const char*> {};

TEST_P(NestedCommand, IsRefusedAndTheOuterRunGoesOnUnharmed) {
    const testsupport::LibrarySession session;
    TestDriver* driver = TestDriver::Instance();
    driver->AddTest(new TestFunction(U("Before"), &testsupport::Pass));
    driver->AddTest(new TestFunction(U("Nested"), GetParam() == kList ? &ExecutesNested<kList>
                                                                      : &ExecutesNested<kRun>));
    driver->AddTest(new TestFunction(U("After"), &testsupport::Pass));

    vaziduze::oUTF16StringStream reply;
    nestedCommandFound = false;
    ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(U("test.run"), reply));
    EXPECT_TRUE(testsupport::MatchesGolden("reliability/nested-command-run.txt",
                                           testsupport::Narrow(reply.str())));
    EXPECT_FALSE(nestedCommandFound); // the command was found, but it threw before returning
    EXPECT_EQ(driver->LastRunOutcome().runCount, 2);

    // Afterwards both commands work as before.
    vaziduze::oUTF16StringStream listing;
    ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(U("test.list"), listing));
    EXPECT_EQ(testsupport::Narrow(listing.str()),
              testsupport::JoinLines(
                  {"Installed tests:", "----------------", "Before", "Nested", "After", ""}));
}

INSTANTIATE_TEST_SUITE_P(ListOrRun, NestedCommand, ::testing::Values(kList, kRun),
                         [](const ::testing::TestParamInfo<const char*>& inInfo) {
                             return std::string(inInfo.param == kList ? "List" : "Run");
                         });

} // namespace

namespace {

void TerminatesTheModule(TestFunction&, TestContext&) {
    quorunittesting::Terminate();
}

void TerminatesTheDriver(TestFunction&, TestContext&) {
    TestDriver::Terminate();
}

// A test body that terminates the module or the driver running it would delete the tree under
// the run: the termination is refused, the body fails with "Unknown Error!", and the driver,
// its tests and the commands stay until a termination from outside the run.
TEST(TerminationInsideARun, IsRefusedAndLeavesEverythingInPlace) {
    for (const TestFunction::TestBody body : {&TerminatesTheModule, &TerminatesTheDriver}) {
        Initialize();
        TestDriver* driver = TestDriver::Instance();
        driver->AddTest(new TestFunction(U("Terminates"), body));
        driver->AddTest(new TestFunction(U("After"), &testsupport::Pass));

        vaziduze::oUTF16StringStream reply;
        ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(U("test.run"), reply));
        EXPECT_TRUE(testsupport::MatchesGolden("reliability/termination-inside-a-run.txt",
                                               testsupport::Narrow(reply.str())));
        EXPECT_EQ(TestDriver::Instance(), driver);

        vaziduze::oUTF16StringStream listing;
        ASSERT_TRUE(vaziduze::console::CommandRegistry::Execute(U("test.list"), listing));
        EXPECT_EQ(listing.str(), U(testsupport::JoinLines({"Installed tests:", "----------------",
                                                           "Terminates", "After", ""})));
        Terminate();
        vaziduze::oUTF16StringStream after;
        EXPECT_FALSE(vaziduze::console::CommandRegistry::Execute(U("test.list"), after));
    }
}

} // namespace

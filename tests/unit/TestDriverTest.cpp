/*
 * Drives the test driver end to end and compares what it writes to its trace, the counts it keeps
 * for the last run and the state left in its context. The fixture fetches the shared driver and
 * points its trace at a string before a test body starts, then terminates the driver afterwards,
 * so tests and counts do not leak into the next test. Cases under the fixture cover headings,
 * listings, runs and an exception that leaves a traversal halfway. The lifecycle tests at the end
 * have no fixture: they call Instance and Terminate themselves and must leave no driver behind,
 * since one of them expects generation 0 at its start.
 */
#include "DriverState.h"
#include "TestBodies.h"
#include "TestDoubles.h"
#include "Utf16.h"

#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

using quorunittesting::TestContext;
using quorunittesting::TestDriver;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using quorunittesting::TestVisitor;
using testsupport::U;
using vaziduze::UTF16String;

namespace {

// What follows the dashes when a run selects nothing. The text starts with the empty line that
// comes before the summary, and a zero duration prints without a fraction.
const char* const kEmptyRunSummary = "\r\n"
                                     "Total Test Time: 00:00:00 clock ticks.   (0 ms)\r\n"
                                     "\r\n"
                                     "Test Summary:\r\n"
                                     "    0 test(s) were run.\r\n"
                                     "    0 test(s) failed.\r\n";

// Passed to FailWith as a template argument, so it is fixed at compile time.
constexpr testsupport::FailureText kFailText{"fails", "Body.cpp", 1, "Fail"};

// Returns a bare pointer that the callers hand to AddTest and do not delete themselves.
quorunittesting::Test* NewCase(const char* inName, TestFunction::TestBody inBody) {
    return new TestFunction(U(inName), inBody);
}

// The current driver, its trace collected in a string; terminated after every test.
class TestDriverTest : public ::testing::Test {
protected:
    // The trace is redirected before any List or Run, so the string holds the output from the
    // heading on.
    void SetUp() override {
        driver = TestDriver::Instance();
        driver->Context().SetTraceOut(trace);
    }
    // Runs before the fixture's members are destroyed, so the driver is gone before the stream its
    // context refers to.
    void TearDown() override { TestDriver::Terminate(); }

    // Math { Add, Div } under the root; Div fails.
    void AddMathSuite() {
        // Add comes before Div, and the suite keeps that order in a run. The escape tests count on
        // both having finished before a later suite throws.
        auto* math = new TestSuite("Math");
        math->AddTest(NewCase("Add", &testsupport::Pass));
        math->AddTest(NewCase("Div", &testsupport::FailWith<kFailText>));
        driver->AddTest(math);
    }

    // Borrowed from Instance, and stale once Terminate has run; a test that terminates early has
    // to call Instance again.
    TestDriver* driver = nullptr;
    // The context refers to this stream and does not copy it, so it has to outlive the driver.
    vaziduze::oUTF16StringStream trace;
};

// ---- heading ------------------------------------------------------------------------------

struct HeadingCase {
    const char* name;
    // True calls Run, false calls List; the two differ in the first word of the heading.
    bool run;
    const char* path;    // UTF-8
    const char* heading; // UTF-8, the expected heading line
    std::size_t units;   // its length in UTF-16 units, and so the number of dashes
};

// Names the case in test names and messages.
void PrintTo(const HeadingCase& inCase, std::ostream* outStream) {
    *outStream << inCase.name;
}

// Gives the fixture a HeadingCase parameter, so each row of the table starts with a new driver and
// an empty trace.
class TestDriverHeadingTest : public TestDriverTest,
                              public ::testing::WithParamInterface<HeadingCase> {};

// No test is added here: the heading is written whether or not the path selects anything.
TEST_P(TestDriverHeadingTest, WritesHeadingAndOneDashPerUnit) {
    const HeadingCase& c = GetParam();
    if (c.run) {
        driver->Run(U(c.path));
    } else {
        driver->List(U(c.path));
    }
    const UTF16String heading = U(c.heading);
    // Checks the table against itself before the count is used for the dashes. For root.a, 15
    // units of "Running tests (" plus 6 for the path plus 2 for "):" give 23.
    ASSERT_EQ(heading.size(), c.units);
    const UTF16String expected = heading + u"\r\n" + UTF16String(c.units, u'-') + u"\r\n";
    // Compares only the start of the trace, since a run goes on with an empty line and its
    // summary.
    EXPECT_EQ(trace.str().substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TestDriverHeadingTest,
    ::testing::Values(HeadingCase{"ListEmptyPath", false, "", "Installed tests:", 16},
                      HeadingCase{"RunEmptyPath", true, "", "Running tests:", 14},
                      HeadingCase{"RunRootA", true, "root.a", "Running tests (root.a):", 23},
                      // The path as given, before "root." is put in front.
                      HeadingCase{"ListPathAsGiven", false, "Math", "Installed tests (Math):", 23},
                      // U+1F600 takes two units, so two dashes.
                      HeadingCase{"RunPathOutsideBasicPlane", true, "a\xF0\x9F\x98\x80",
                                  "Running tests (a\xF0\x9F\x98\x80):", 20}));

// ---- List and Run -------------------------------------------------------------------------

TEST_F(TestDriverTest, ListOfEmptyRootIsHeadingDashesAndOneEmptyLine) {
    driver->List(UTF16String());
    EXPECT_EQ(trace.str(), U("Installed tests:\r\n----------------\r\n\r\n"));
}

// The tree holds two tests, but neither path starts with root.Nothing, so the summary counts zero
// rather than being left out.
TEST_F(TestDriverTest, RunThatSelectsNothingStillWritesEmptyLineAndSummary) {
    AddMathSuite();
    driver->Run(U("Nothing"));
    EXPECT_EQ(trace.str(),
              U("Running tests (Nothing):\r\n------------------------\r\n") + U(kEmptyRunSummary));
}

TEST_F(TestDriverTest, ListShowsSelectedTestsAndLeavesContextReset) {
    AddMathSuite();
    driver->Context().Stop(); // a listing ignores the stop flag
    // Selection goes by prefix and ignores case: math.a becomes root.math.a, which matches
    // root.Math.Add but not root.Math.Div.
    driver->List(U("math.a"));
    EXPECT_EQ(trace.str(),
              U("Installed tests (math.a):\r\n-------------------------\r\nMath.Add\r\n\r\n"));
    EXPECT_TRUE(driver->Context().SpecifiedPaths().empty());
    EXPECT_FALSE(driver->Context().ShouldStop());
}

TEST_F(TestDriverTest, RunLeavesContextResetButKeepsItsTraceStream) {
    AddMathSuite();
    // Added after the Math suite, so Add and Div have already run when this test stops the run.
    driver->AddTest(NewCase("Abort", &testsupport::StopRun));
    // An empty path selects the whole tree.
    driver->Run(UTF16String());

    const TestContext& context = driver->Context();
    EXPECT_FALSE(context.IsVerbose());
    EXPECT_FALSE(context.ShouldStop()); // the TestError stopped the run
    EXPECT_TRUE(context.PassedTests().empty());
    EXPECT_TRUE(context.FailedTests().empty());
    EXPECT_TRUE(context.SpecifiedPaths().empty());
    EXPECT_TRUE(context.TotalDuration().is_zero());
    // The reset clears results, paths and flags but leaves the stream, so a caller sets it once
    // per driver.
    EXPECT_EQ(&context.TraceOut(), &trace);

    const std::string text = testsupport::Narrow(trace.str());
    // Add, Div and Abort make 3 run; Div and Abort make 2 failed. The counts must come from before
    // the reset, which empties the context's lists.
    EXPECT_NE(text.find("    3 test(s) were run.\r\n    2 test(s) failed.\r\n"), std::string::npos)
        << text;
}

TEST_F(TestDriverTest, LastRunOutcomeKeepsCountsOfLastCompletedRun) {
    EXPECT_FALSE(driver->LastRunOutcome().completed);
    AddMathSuite();
    driver->Run(U("Math"));
    quorunittesting::RunOutcome outcome = driver->LastRunOutcome();
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.runCount, 2);
    EXPECT_EQ(outcome.failedCount, 1);

    driver->List(UTF16String()); // a listing is not a run
    EXPECT_EQ(driver->LastRunOutcome().runCount, 2);

    // The counts are replaced, not added up: 2 run and 1 failed become 1 and 0.
    driver->Run(U("Math.Add"));
    outcome = driver->LastRunOutcome();
    EXPECT_EQ(outcome.runCount, 1);
    EXPECT_EQ(outcome.failedCount, 0);

    // The outcome belongs to the driver, so a new one starts with none. The driver that the next
    // line creates is removed by TearDown.
    TestDriver::Terminate();
    EXPECT_FALSE(TestDriver::Instance()->LastRunOutcome().completed);
}

// Three calls leave one entry. The driver deletes its tests on Terminate, so a pointer kept twice
// could be deleted twice.
TEST_F(TestDriverTest, AddTestIgnoresNullAndTestsAlreadyAdded) {
    quorunittesting::Test* add = NewCase("Add", &testsupport::Pass);
    driver->AddTest(add);
    driver->AddTest(add);
    driver->AddTest(nullptr);
    EXPECT_EQ(quorunittesting::driver::RootSuite().TestCount(), 1u);
}

// ---- an exception that escapes the traversal ----------------------------------------------

class TestDriverEscapeTest : public TestDriverTest {
protected:
    // Math { Add, Div }, then a suite that throws on the first traversal.
    void SetUp() override {
        // The base must run first, because AddMathSuite uses the driver it sets.
        TestDriverTest::SetUp();
        AddMathSuite();
        driver->AddTest(new testsupport::SuiteThatThrowsOnce("Broken"));
    }
};

TEST_F(TestDriverEscapeTest, RunPassesExceptionOnAndKeepsContextForInspection) {
    EXPECT_THROW(driver->Run(UTF16String()), std::runtime_error);
    const TestContext& context = driver->Context();
    // Even the empty path is stored as one specified path, and it is still there because the
    // exception skipped the reset.
    EXPECT_EQ(context.SpecifiedPaths().size(), 1u);
    EXPECT_TRUE(context.IsVerbose());
    // Add passed and Div failed before the traversal reached Broken, so each list holds one entry.
    EXPECT_EQ(context.PassedTests().size(), 1u);
    EXPECT_EQ(context.FailedTests().size(), 1u);
    EXPECT_FALSE(driver->LastRunOutcome().completed);
}

TEST_F(TestDriverEscapeTest, NextRunReportsOnlyItsOwnTests) {
    EXPECT_THROW(driver->Run(UTF16String()), std::runtime_error);
    // Empties the string so that the searches below see only the second run; the first one did
    // write Running: Math.Div.
    trace.str(UTF16String());

    // Starts from the context the broken run left behind. Had its path, which selects everything,
    // survived, Div would run again and the counts would be larger. Broken no longer throws on
    // this traversal.
    driver->Run(U("Math.Add"));
    EXPECT_EQ(driver->LastRunOutcome().runCount, 1);
    EXPECT_EQ(driver->LastRunOutcome().failedCount, 0);
    const std::string text = testsupport::Narrow(trace.str());
    EXPECT_EQ(text.find("Running: Math.Div"), std::string::npos) << text;
    EXPECT_NE(text.find("    1 test(s) were run.\r\n    0 test(s) failed.\r\n"), std::string::npos)
        << text;
}

TEST_F(TestDriverEscapeTest, NextListShowsOnlyItsOwnPath) {
    EXPECT_THROW(driver->List(UTF16String()), std::runtime_error);
    trace.str(UTF16String());

    driver->List(U("Math.Div"));
    EXPECT_EQ(trace.str(),
              U("Installed tests (Math.Div):\r\n---------------------------\r\nMath.Div\r\n\r\n"));
}

// ---- Instance and Terminate ---------------------------------------------------------------

TEST(TestDriverLifecycle, InstanceReturnsTheSameDriverUntilTerminate) {
    // Generation 0 means that no driver exists.
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
    TestDriver* first = TestDriver::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TestDriver::Instance(), first);
    EXPECT_NE(quorunittesting::driver::CurrentGeneration(), 0u);
    TestDriver::Terminate();
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
}

TEST(TestDriverLifecycle, ConcurrentFirstCallsAllGetTheSameDriver) {
    constexpr std::size_t kThreads = 32;
    // Sized in advance, so each thread writes an element of its own and nothing is reallocated
    // while they run.
    std::vector<TestDriver*> drivers(kThreads, nullptr);
    // Counts the threads that have started. Together with the go flag it holds them all back, so
    // that their Instance calls come as close together as possible.
    std::atomic<std::size_t> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < kThreads; ++index) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, index] {
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            drivers[index] = TestDriver::Instance();
        });
    }
    while (ready.load() != kThreads) {
        std::this_thread::yield();
    }
    go.store(true);
    // After the joins the pointers can be read without a lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    TestDriver* const driver = TestDriver::Instance();
    for (TestDriver* seen : drivers) {
        EXPECT_EQ(seen, driver);
    }
    TestDriver::Terminate();
}

TEST(TestDriverLifecycle, TerminateWithoutDriverAndTwiceIsHarmless) {
    TestDriver::Terminate();
    // Gives the following Terminate a test to delete; the one after it finds no driver.
    TestDriver::Instance()->AddTest(NewCase("Add", &testsupport::Pass));
    TestDriver::Terminate();
    TestDriver::Terminate();
    EXPECT_EQ(quorunittesting::driver::CurrentGeneration(), 0u);
}

TEST(TestDriverLifecycle, InstanceAfterTerminateIsFreshAndEmpty) {
    vaziduze::oUTF16StringStream oldTrace;
    TestDriver* old = TestDriver::Instance();
    old->AddTest(NewCase("Add", &testsupport::Pass));
    old->Context().SetTraceOut(oldTrace);
    // Generations are compared instead of pointers, since a new driver may be allocated at the
    // address of the old one.
    const std::uint64_t oldGeneration = quorunittesting::driver::CurrentGeneration();
    TestDriver::Terminate();

    TestDriver* driver = TestDriver::Instance();
    EXPECT_GT(quorunittesting::driver::CurrentGeneration(), oldGeneration);
    EXPECT_EQ(quorunittesting::driver::RootSuite().TestCount(), 0u);
    EXPECT_EQ(&driver->Context().TraceOut(), &vaziduze::utility::streams::UTF16Out());

    vaziduze::oUTF16StringStream trace;
    driver->Context().SetTraceOut(trace);
    driver->List(UTF16String());
    EXPECT_EQ(trace.str(), U("Installed tests:\r\n----------------\r\n\r\n"));
    // Nothing reached the old stream, so the new driver did not take over its predecessor's trace.
    EXPECT_TRUE(oldTrace.str().empty());
    TestDriver::Terminate();
}

// A test case whose destructor asks for the driver, while Terminate holds the driver lock.
class CaseThatAsksForDriverWhenDeleted : public quorunittesting::TestCaseBase {
public:
    CaseThatAsksForDriverWhenDeleted() : TestCaseBase(U("Asks")) {}
    // Only the call matters, not its result: it takes the driver lock on the thread that already
    // holds it.
    ~CaseThatAsksForDriverWhenDeleted() override { TestDriver::Instance(); }
    void Execute(TestContext&) override {}
};

TEST(TestDriverLifecycle, DriverLockMayBeTakenAgainByItsHolder) {
    TestDriver* old = TestDriver::Instance();
    old->AddTest(new CaseThatAsksForDriverWhenDeleted());
    const std::uint64_t oldGeneration = quorunittesting::driver::CurrentGeneration();
    TestDriver::Terminate(); // would deadlock on a lock that cannot be taken twice

    // The destructor's Instance built a new, empty driver; it is not the terminated one.
    EXPECT_GT(quorunittesting::driver::CurrentGeneration(), oldGeneration);
    EXPECT_EQ(quorunittesting::driver::RootSuite().TestCount(), 0u);
    // Removes the driver made by the destructor. It holds no such case, so no further driver is
    // built.
    TestDriver::Terminate();
}

} // namespace

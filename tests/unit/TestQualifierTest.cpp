/*
 * Checks how a visitor builds the dotted path of suites while a test tree is walked. PathProbe
 * exposes the base class's path and stores two strings for each visited test case. The plain tests
 * either walk a whole tree through Accept or call EnterSuite and LeaveSuite by hand, which lets
 * them use orders a tree would not produce. The SuiteContract fixture replaces the library's
 * address validator and dialog handler, so a rejected suite can be seen to raise an error before
 * the path changes.
 */
#include "TestQualifier.h"

#include "TestDoubles.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include <vaziduze/Debug.h>
#include <vaziduze/Error.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorunittesting::PathSeparator;
using quorunittesting::TestCaseBase;
using quorunittesting::TestQualifier;
using quorunittesting::TestSuite;
using testsupport::Narrow;
using testsupport::Root;
using testsupport::ScriptedTest;
using testsupport::Suite;
using testsupport::U;

// Notes, for every visited test case, its qualified path and the path below the root.
class PathProbe : public TestQualifier {
public:
    using TestQualifier::CurrentPath;
    // Returns an owned string instead of the view, so a caller can keep the result while the path
    // goes on changing.
    vaziduze::UTF16String PathBelowRoot() const { return testsupport::Copied(PathBelowRootView()); }

    // Reads the path at the moment of the visit, when the enclosing suites have been entered and
    // not yet left. Returning true lets the traversal go on to the next test.
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        quorunittesting::UTF16String qualified;
        QualifiedPath(inTestCase, qualified);
        qualifiedPaths.push_back(Narrow(qualified));
        pathsBelowRoot.push_back(Narrow(PathBelowRoot()));
        return true;
    }

    // Both lists grow by one entry per visit, so the same index in each belongs to the same test
    // case. A test visited twice would appear twice.
    std::vector<std::string> qualifiedPaths;
    std::vector<std::string> pathsBelowRoot;
};

TEST(TestQualifier, PathSeparatorIsOneDot) {
    EXPECT_EQ(PathSeparator, U("."));
}

TEST(TestQualifier, QualifiesTestCasesAtEveryDepth) {
    const auto root = Root({
        Suite("Math", {new ScriptedTest("Add")}),
        new ScriptedTest("Ping"),
        Suite("Lib", {Suite("Text", {new ScriptedTest("Cat")})}),
        Suite("", {new ScriptedTest("Add")}),
        Suite("a.b", {new ScriptedTest("Cat")}),
        new ScriptedTest("Last"),
    });
    PathProbe probe;
    EXPECT_TRUE(root->Accept(probe));

    // An unnamed suite still contributes its separator, which gives the two dots in "root..Add". A
    // name holding a dot is copied as it stands, so "a.b" looks the same as two nested suites.
    EXPECT_EQ(probe.qualifiedPaths,
              (std::vector<std::string>{"root.Math.Add", "root.Ping", "root.Lib.Text.Cat",
                                        "root..Add", "root.a.b.Cat", "root.Last"}));
    // The test case's own name is not part of this path. For Cat in "a.b" the current path is
    // "root.a.b." and only "root." is dropped. A test directly beneath the root has nothing left.
    EXPECT_EQ(probe.pathsBelowRoot,
              (std::vector<std::string>{"Math.", "", "Lib.Text.", ".", "a.b.", ""}));
    EXPECT_TRUE(probe.CurrentPath().empty());
}

TEST(TestQualifier, QualifiesATestCaseOutsideEverySuiteByItsName) {
    PathProbe probe;
    ScriptedTest add("Add");
    // Called without a traversal, so no suite has been entered and the path is empty. The
    // qualified path is then the bare name, with no leading separator.
    probe.VisitTestCase(add);
    EXPECT_EQ(probe.qualifiedPaths, std::vector<std::string>{"Add"});
    EXPECT_EQ(probe.pathsBelowRoot, std::vector<std::string>{""});
}

TEST(TestQualifier, DropsTheFirstComponentWhateverItsName) {
    // Suite hands back a raw pointer, and with no parent suite to take it over the test must own
    // it itself.
    const std::unique_ptr<TestSuite> math(Suite("Math", {new ScriptedTest("Add")}));
    PathProbe probe;
    math->Accept(probe);
    EXPECT_EQ(probe.qualifiedPaths, std::vector<std::string>{"Math.Add"});
    // Math is the outermost suite here, so it takes the place that "root" has elsewhere and is
    // dropped from the path in the same way.
    EXPECT_EQ(probe.pathsBelowRoot, std::vector<std::string>{""});
}

TEST(TestQualifier, LeavingASuiteRemovesExactlyWhatEnteringAppended) {
    TestSuite root("root");
    TestSuite math("Math");
    TestSuite dotted("a.b");
    TestSuite unnamed("");
    TestSuite floats("Float");
    PathProbe probe;

    EXPECT_TRUE(probe.EnterSuite(root));
    EXPECT_TRUE(probe.EnterSuite(math));
    EXPECT_TRUE(probe.EnterSuite(floats));
    // The path ends in a separator after each entered suite, so a test name can be appended
    // directly.
    EXPECT_EQ(probe.CurrentPath(), U("root.Math.Float."));
    EXPECT_EQ(probe.PathBelowRoot(), U("Math.Float."));
    EXPECT_TRUE(probe.LeaveSuite(floats));
    EXPECT_TRUE(probe.LeaveSuite(math));
    EXPECT_EQ(probe.CurrentPath(), U("root."));

    // These two names catch an implementation that cuts back to the previous separator. Leaving
    // "a.b" that way would turn "root.a.b." into "root.a.", and the unnamed suite adds nothing but
    // a single separator.
    for (TestSuite* suite : {&dotted, &unnamed}) {
        probe.EnterSuite(*suite);
        probe.LeaveSuite(*suite);
        EXPECT_EQ(probe.CurrentPath(), U("root.")) << Narrow(suite->Name());
    }
    probe.LeaveSuite(root);
    EXPECT_TRUE(probe.CurrentPath().empty());
}

TEST(TestQualifier, LeavingASuiteThatWasNotEnteredEmptiesThePath) {
    TestSuite root("root");
    TestSuite longer("LongerThanThePath");
    PathProbe probe;
    probe.EnterSuite(root);
    // The path "root." has 5 characters, while the name being left has 17 before its separator is
    // counted. The removal has to stop at the start of the path instead of running below zero, and
    // the second leave below starts from a path that is already empty.
    EXPECT_TRUE(probe.LeaveSuite(longer));
    EXPECT_TRUE(probe.CurrentPath().empty());
    EXPECT_TRUE(probe.LeaveSuite(root));
    EXPECT_TRUE(probe.CurrentPath().empty());
    EXPECT_TRUE(probe.PathBelowRoot().empty());
}

// The path below the root is whatever follows the first separator of the current path, however
// the path got there: through names that hold the separator themselves and through leaves whose
// length cuts into (or past) the first component.
TEST(TestQualifier, ThePathBelowTheRootFollowsTheFirstSeparatorThroughAnySequence) {
    TestSuite dotted("a.b");
    TestSuite plain("Math");
    TestSuite one("x");
    TestSuite longer("LongerName");
    struct Step {
        bool enter;
        TestSuite* suite;
    };
    // Enters and leaves are mismatched on purpose. When a leave drops the name's length plus one,
    // leaving "x" cuts "a.b.Math." to "a.b.Mat", and leaving "LongerName" empties "a.Math.". Near
    // the end, leaving "a.b" cuts "Math.x." to "Mat", which has no separator left, and entering
    // "a.b" again gives "Mata.b.", whose part below the root is "b.".
    const Step steps[] = {{true, &dotted}, {true, &plain}, {false, &one},    {true, &one},
                          {false, &plain}, {false, &one},  {true, &plain},   {false, &longer},
                          {true, &plain},  {true, &one},   {false, &dotted}, {true, &dotted}};
    PathProbe probe;
    for (const Step& step : steps) {
        step.enter ? probe.EnterSuite(*step.suite) : probe.LeaveSuite(*step.suite);
        const std::string path = Narrow(probe.CurrentPath());
        // Searches the whole path afresh after each step, so a position that the qualifier
        // remembered from an earlier step and failed to update shows up as a difference.
        const std::size_t first = path.find('.');
        const std::string expected = first == std::string::npos ? "" : path.substr(first + 1);
        EXPECT_EQ(Narrow(probe.PathBelowRoot()), expected) << "after the path became " << path;
    }
}

// The contract check goes through the core library's real hooks: a validator that rejects one
// chosen suite and a dialog handler that notes what the dialog would show.
class SuiteContract : public ::testing::Test {
protected:
    struct Dialog {
        std::string expression;
        std::string file;
        long line;
    };

    // The hooks are plain functions without access to a fixture object, so what they share with
    // the tests has to be static. It therefore outlives each test and is reset in SetUp.
    static const void* rejected;
    static std::vector<Dialog> dialogs;
    static std::vector<std::size_t> checkedSizes;

    // While rejected is null, the address of any real suite differs from it and passes. Setting it
    // to one suite's address makes the check fail for that suite alone.
    static bool RejectChosenSuite(const void* inAddress, std::size_t inSize, bool inWrite) {
        EXPECT_FALSE(inWrite);
        checkedSizes.push_back(inSize);
        return inAddress != rejected;
    }
    // Copies the texts into strings, so the record does not depend on the caller's pointers. With
    // this return value the failed check goes on to throw, which ExpectViolation relies on.
    static bool NoteDialog(const char* inExpression, const char* inFile, long inLine) {
        dialogs.push_back(Dialog{inExpression, inFile, inLine});
        return false;
    }

    void SetUp() override {
        rejected = nullptr;
        dialogs.clear();
        checkedSizes.clear();
    }

    // Runs inOperation, which must fail the check, and verifies the error and the dialog.
    template <class Operation> void ExpectViolation(Operation inOperation, long inLine) {
        try {
            inOperation();
            // Reached only when the operation returns normally. The failure is not fatal, so the
            // dialog is still examined afterwards.
            ADD_FAILURE() << "no error was thrown";
        } catch (const vaziduze::Error& error) {
            EXPECT_EQ(error.Level(), 0);
            EXPECT_EQ(error.Key(), "$$$/vaziduze/utility/Error/Contract/InputContractViolation");
            EXPECT_EQ(error.DefaultText(), "An input contract violation has occurred!");
            EXPECT_EQ(error.Module(), 105);
            EXPECT_EQ(error.Code(), 25);
        }
        // Stops here when no dialog was noted, because the lines below index the first entry. The
        // assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].expression, "vaziduze::debug::IsValidObject(inTestSuite)");
        EXPECT_EQ(dialogs[0].file, "..\\..\\src\\TestQualifier.cpp");
        EXPECT_EQ(dialogs[0].line, inLine);
        // Lets one test call this helper several times and still expect exactly one dialog each
        // time.
        dialogs.clear();
    }

private:
    // As members of the fixture, both hooks are installed before the test body starts and stay
    // until the fixture is destroyed.
    const testsupport::ScopedAddressValidator validator{&RejectChosenSuite};
    const testsupport::ScopedContractDialogHandler dialogHandler{&NoteDialog};
};

const void* SuiteContract::rejected = nullptr;
std::vector<SuiteContract::Dialog> SuiteContract::dialogs;
std::vector<std::size_t> SuiteContract::checkedSizes;

TEST_F(SuiteContract, AValidSuiteIsCheckedWithoutADialog) {
    TestSuite root("root");
    PathProbe probe;
    probe.EnterSuite(root);
    probe.LeaveSuite(root);
    // One check comes from entering and one from leaving, each covering the size of a whole
    // TestSuite object.
    EXPECT_EQ(checkedSizes, (std::vector<std::size_t>{sizeof(TestSuite), sizeof(TestSuite)}));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(SuiteContract, AnInvalidSuiteRaisesTheInputContractErrorAndKeepsThePath) {
    TestSuite root("root");
    TestSuite math("Math");
    PathProbe probe;
    probe.EnterSuite(root);
    probe.EnterSuite(math);
    // Set only after math was entered normally, since otherwise that EnterSuite would already have
    // thrown.
    rejected = &math;

    ExpectViolation([&] { probe.LeaveSuite(math); }, 63);
    // The unchanged path shows that the check comes before the removal. The same holds for
    // entering below, where a late check would have left "root.Math.Math.".
    EXPECT_EQ(probe.CurrentPath(), U("root.Math."));
    ExpectViolation([&] { probe.EnterSuite(math); }, 52);
    EXPECT_EQ(probe.CurrentPath(), U("root.Math."));
}

TEST_F(SuiteContract, TheErrorLeavesTheTraversal) {
    // The raw pointer is kept only so that its address can be rejected later. The tree built on
    // the next line takes the suite over.
    TestSuite* bad = Suite("Bad", {new ScriptedTest("Inside")});
    const auto root = Root({new ScriptedTest("First"), bad, new ScriptedTest("After")});
    PathProbe probe;
    rejected = bad;
    ExpectViolation([&] { root->Accept(probe); }, 52);
    // Neither Inside nor After was visited, because the error thrown on entering Bad passes out
    // through Accept and ends the whole walk.
    EXPECT_EQ(probe.qualifiedPaths, std::vector<std::string>{"root.First"});
}

} // namespace

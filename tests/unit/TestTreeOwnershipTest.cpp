/*
 * Checks who owns a node of the test tree and when it is destroyed. The recording nodes append
 * their names to the shared list deletions from their destructors, so a missing name means a leak
 * and a repeated one a double deletion. Visits shows what a tree holds while it is alive. Where
 * the list is compared, the suites mostly live in an inner block, so that their destructors have
 * run before the comparison.
 */
#include "Utf16.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quorunittesting::Test;
using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestSuite;
using quorunittesting::TestVisitor;
using Events = std::vector<std::string>;

Events deletions;

// Records its name in deletions when it is destroyed.
class RecordingCase : public TestCaseBase {
public:
    explicit RecordingCase(const char* inName) : TestCaseBase(testsupport::U(inName)) {}
    ~RecordingCase() override { deletions.push_back(testsupport::Narrow(Name())); }
    void Execute(TestContext&) override {}
};

class RecordingSuite : public TestSuite {
public:
    explicit RecordingSuite(const char* inName) : TestSuite(inName) {}
    // This body runs before the base destructor, which deletes the children, so a suite's entry
    // comes before those of its subtree.
    ~RecordingSuite() override { deletions.push_back("suite " + testsupport::Narrow(Name())); }
};

// Counts how often each test case is visited; a null case would crash it.
class VisitCounter : public TestVisitor {
public:
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        visited.push_back(testsupport::Narrow(inTestCase.Name()));
        // True lets the walk go on to the next sibling.
        return true;
    }
    Events visited;
};

Events Visits(Test& inTest) {
    VisitCounter counter;
    inTest.Accept(counter);
    return counter.visited;
}

class TestTreeOwnership : public ::testing::Test {
protected:
    // Suites that die at the end of a test body leave entries behind even where the test does not
    // compare them, so each test starts by clearing the list.
    void SetUp() override { deletions.clear(); }
};

TEST_F(TestTreeOwnership, DeletingASuiteDeletesTheSubtreeDepthFirstInOrderOfAddition) {
    auto* outer = new RecordingSuite("outer");
    outer->AddTest(new RecordingCase("a"));
    auto* inner = new RecordingSuite("inner");
    inner->AddTest(new RecordingCase("b"));
    auto* innermost = new RecordingSuite("innermost");
    innermost->AddTest(new RecordingCase("c"));
    inner->AddTest(innermost);
    inner->AddTest(new RecordingCase("d"));
    outer->AddTest(inner);
    outer->AddTest(new RecordingCase("e"));
    // Each suite records itself and then its children in order of addition. So "suite inner" is
    // followed by b, then by innermost with its c, and only then by d; e comes last.
    delete outer;
    EXPECT_EQ(deletions,
              (Events{"suite outer", "a", "suite inner", "b", "suite innermost", "c", "d", "e"}));
}

TEST_F(TestTreeOwnership, ANullTestIsIgnored) {
    TestSuite suite("S");
    suite.AddTest(nullptr);
    suite.AddTest(new RecordingCase("a"));
    suite.AddTest(nullptr);
    // The two null calls leave no empty slot behind, so one test counts as one.
    EXPECT_EQ(suite.TestCount(), 1U);
    EXPECT_EQ(Visits(suite), (Events{"a"}));
}

TEST_F(TestTreeOwnership, TheSameTestAddedTwiceIsEnteredAndDeletedOnce) {
    {
        TestSuite suite("S");
        auto* testCase = new RecordingCase("a");
        suite.AddTest(testCase);
        // A second entry for the same pointer would make the suite delete the case twice.
        suite.AddTest(testCase);
        EXPECT_EQ(Visits(suite), (Events{"a"}));
    }
    EXPECT_EQ(deletions, (Events{"a"}));
}

TEST_F(TestTreeOwnership, ATestOfAnotherSuiteStaysThere) {
    {
        TestSuite first("first");
        TestSuite second("second");
        auto* testCase = new RecordingCase("a");
        first.AddTest(testCase);
        // The case already belongs to first, so second declines it; if both held it, both would
        // delete it.
        second.AddTest(testCase);
        EXPECT_EQ(Visits(first), (Events{"a"}));
        EXPECT_TRUE(Visits(second).empty());
    }
    EXPECT_EQ(deletions, (Events{"a"}));
}

TEST_F(TestTreeOwnership, ASuiteCannotContainItselfOrAnAncestor) {
    {
        RecordingSuite root("root");
        auto* middle = new RecordingSuite("middle");
        auto* leaf = new RecordingSuite("leaf");
        root.AddTest(middle);
        middle->AddTest(leaf);
        leaf->AddTest(new RecordingCase("a"));
        // This call and the three after it would each close a cycle: leaf in itself, leaf holding
        // its parent, leaf holding its grandparent, and middle in itself. All are declined, so
        // both counts stay at 1; a cycle would leave a walk or a deletion without an end.
        leaf->AddTest(leaf);
        leaf->AddTest(middle);
        leaf->AddTest(&root);
        middle->AddTest(middle);
        EXPECT_EQ(leaf->TestCount(), 1U);
        EXPECT_EQ(middle->TestCount(), 1U);
        EXPECT_EQ(Visits(root), (Events{"a"}));
    }
    EXPECT_EQ(deletions, (Events{"suite root", "suite middle", "suite leaf", "a"}));
}

TEST_F(TestTreeOwnership, AnOwningPointerIsTakenWhenAppendedAndKeptWhenDeclined) {
    {
        RecordingSuite root("root");
        auto taken = std::make_unique<RecordingCase>("taken");
        EXPECT_TRUE(root.AddTest(std::move(taken)));
        // Ownership has passed to the suite, which shows in the emptied pointer.
        EXPECT_EQ(taken, nullptr);

        std::unique_ptr<quorunittesting::Test> none;
        EXPECT_FALSE(root.AddTest(std::move(none)));

        // Already in a suite: the caller's pointer is left as it was (and released here, since
        // the suite owns the test).
        auto* owned = new RecordingCase("owned");
        root.AddTest(owned);
        std::unique_ptr<RecordingCase> secondOwner(owned);
        EXPECT_FALSE(root.AddTest(std::move(secondOwner)));
        EXPECT_EQ(secondOwner.get(), owned);
        secondOwner.release();

        // A cycle: a suite cannot take the suite that holds it, nor itself.
        auto outer = std::make_unique<RecordingSuite>("outer");
        auto* inner = new RecordingSuite("inner");
        outer->AddTest(inner);
        EXPECT_FALSE(inner->AddTest(std::move(outer)));
        // std::move by itself moves nothing; the pointer is emptied only when AddTest takes the
        // test. The assertion stops the test before a null pointer is used below.
        ASSERT_NE(outer, nullptr);
        EXPECT_FALSE(outer->AddTest(std::move(outer)));
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->TestCount(), 1U);

        EXPECT_EQ(root.TestCount(), 2U);
        EXPECT_EQ(Visits(root), (Events{"taken", "owned"}));
    }
    // The declined suites went with their unique_ptr, the rest with the root: each once.
    EXPECT_EQ(deletions, (Events{"suite outer", "suite inner", "suite root", "taken", "owned"}));
}

TEST_F(TestTreeOwnership, ACopiedCaseBelongsToNoSuiteAndAnAssignedOneKeepsItsSuite) {
    TestSuite first("first");
    auto* owned = new RecordingCase("owned");
    first.AddTest(owned);

    TestSuite second("second");
    // The copy must not inherit the link to first, or second would decline it as a test that
    // already has a suite.
    auto* copy = new RecordingCase(*owned);
    second.AddTest(copy);
    EXPECT_EQ(second.TestCount(), 1U);

    auto* assigned = new RecordingCase("free");
    // Only the name is assigned. The target still belongs to no suite, so second accepts it and
    // its count becomes 2.
    static_cast<TestCaseBase&>(*assigned) = *owned;
    second.AddTest(assigned);
    EXPECT_EQ(second.TestCount(), 2U);

    *owned = RecordingCase("renamed");
    // The assignment from a free temporary renamed this case but did not detach it from first, so
    // second declines it and stays at 2.
    second.AddTest(owned);
    EXPECT_EQ(second.TestCount(), 2U);
    EXPECT_EQ(Visits(first), (Events{"renamed"}));
}

// Test objects come from the core library's pool of small blocks; these make sure every way
// of making one still pairs with the way it is released (the sanitizer build checks sizes and
// leaks, the alignment is checked here).
template <std::size_t Bytes> class PaddedCase : public RecordingCase {
public:
    explicit PaddedCase(const char* inName) : RecordingCase(inName) {}
    // Makes the object grow with Bytes, so that the test allocates and releases both a small and a
    // large one.
    char padding[Bytes] = {};
};

// An alignment of 64 is more than plain new guarantees on common platforms, so it takes the
// aligned path of allocation.
class alignas(64) OverAlignedCase : public RecordingCase {
public:
    explicit OverAlignedCase(const char* inName) : RecordingCase(inName) {}
};

class ThrowingCase : public RecordingCase {
public:
    // The base is complete when this body throws, so the destructor of RecordingCase runs and
    // records "throwing", although no ThrowingCase ever came to exist.
    ThrowingCase() : RecordingCase("throwing") { throw std::runtime_error("refused"); }
};

TEST_F(TestTreeOwnership, TestsOfAnySizeOrAlignmentAreMadeAndDeletedThroughTheirSuite) {
    {
        TestSuite suite("suite");
        suite.AddTest(new PaddedCase<1>("small"));
        suite.AddTest(new PaddedCase<4096>("large"));
        auto* aligned = new OverAlignedCase("aligned");
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0U);
        suite.AddTest(aligned);
        suite.AddTest(new RecordingSuite("nested"));
    }
    EXPECT_EQ(deletions, (Events{"small", "large", "aligned", "suite nested"}));
}

TEST_F(TestTreeOwnership, AFailedConstructionReleasesItsBlockAndPlacementNewStillWorks) {
    EXPECT_THROW(new ThrowingCase(), std::runtime_error);
    EXPECT_EQ(deletions, (Events{"throwing"}));

    // A class that declares its own operator new hides the global placement form, so building an
    // object in given storage has to be checked separately.
    alignas(RecordingCase) unsigned char storage[sizeof(RecordingCase)];
    auto* placed = new (storage) RecordingCase("placed");
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(storage));
    // The storage is a local array, so the destructor is called directly; a delete would try to
    // release memory that no new had allocated.
    placed->~RecordingCase();
    EXPECT_EQ(deletions, (Events{"throwing", "placed"}));
}

} // namespace

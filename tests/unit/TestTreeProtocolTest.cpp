/*
 * Pins down the order in which TestSuite::Accept calls a visitor and what each answer changes.
 * Accept calls EnterSuite, then the Accept of its children in order of addition, then LeaveSuite,
 * whose answer becomes its own. A false from EnterSuite skips the children and a false from a
 * child skips its later siblings, yet LeaveSuite is called in both cases; an exception passes out
 * without it. The tests build small trees with Suite, send a recording visitor through them and
 * compare its list.
 */
#include "Utf16.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quorunittesting::Test;
using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestSuite;
using quorunittesting::TestVisitor;
using testsupport::Narrow;
using Events = std::vector<std::string>;

class CountingCase : public TestCaseBase {
public:
    explicit CountingCase(const char* inName) : TestCaseBase(testsupport::U(inName)) {}
    void Execute(TestContext&) override { ++executions; }
    // Lets a test show that a visit alone does not run the body.
    int executions = 0;
};

// The new suite takes over the children in the order of the list. The caller owns the result and
// passes it on to a parent, either through AddTest or inside another call of Suite.
TestSuite* Suite(const char* inName, std::initializer_list<Test*> inChildren) {
    auto* suite = new TestSuite(inName);
    for (Test* child : inChildren) {
        suite->AddTest(child);
    }
    return suite;
}

// Records every visitor operation as "enter S", "visit C" or "leave S"; answers false for the
// names it was told to, and throws where it was told to.
class RecordingVisitor : public TestVisitor {
public:
    bool EnterSuite(TestSuite& inTestSuite) override {
        return Record("enter ", inTestSuite, refuseEnter);
    }
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        return Record("visit ", inTestCase, refuseVisit);
    }
    bool LeaveSuite(TestSuite& inTestSuite) override {
        return Record("leave ", inTestSuite, refuseLeave);
    }

    Events events;
    // The three sets hold bare names such as "S", whereas throwAt holds a whole event such as
    // "visit a".
    std::set<std::string> refuseEnter;
    std::set<std::string> refuseVisit;
    std::set<std::string> refuseLeave;
    std::string throwAt;

private:
    bool Record(const char* inOperation, const Test& inTest,
                const std::set<std::string>& inRefused) {
        const std::string name = Narrow(inTest.Name());
        // The event is recorded before the throw and before the answer, so the list also ends with
        // the call that threw or refused.
        events.push_back(inOperation + name);
        if (events.back() == throwAt) {
            throw std::runtime_error(throwAt);
        }
        return inRefused.count(name) == 0;
    }
};

// Keeps the default EnterSuite and LeaveSuite.
class CaseCollector : public TestVisitor {
public:
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        visited.push_back(Narrow(inTestCase.Name()));
        return true;
    }
    Events visited;
};

TEST(TestSuiteAccept, EmptySuiteIsEnteredAndLeftAndAnswersWhatLeaveSuiteAnswered) {
    // An empty suite has no child that could influence the result, so both answers of LeaveSuite
    // have to come through unchanged.
    for (const bool leaveResult : {true, false}) {
        TestSuite suite("S");
        RecordingVisitor visitor;
        if (!leaveResult) {
            visitor.refuseLeave = {"S"};
        }
        EXPECT_EQ(suite.Accept(visitor), leaveResult);
        EXPECT_EQ(visitor.events, (Events{"enter S", "leave S"}));
    }
}

TEST(TestSuiteAccept, EnterSuiteFalseSkipsTheChildrenButNotLeaveSuite) {
    for (const bool leaveResult : {true, false}) {
        TestSuite suite("S");
        suite.AddTest(new CountingCase("a"));
        suite.AddTest(Suite("T", {new CountingCase("b")}));
        RecordingVisitor visitor;
        // Refusing S must hide both the case a and the nested suite T; a walk into the children
        // would add "visit a" or "enter T".
        visitor.refuseEnter = {"S"};
        if (!leaveResult) {
            visitor.refuseLeave = {"S"};
        }
        EXPECT_EQ(suite.Accept(visitor), leaveResult);
        EXPECT_EQ(visitor.events, (Events{"enter S", "leave S"}));
    }
}

TEST(TestSuiteAccept, EnterSuiteFalseDoesNotStopTheParent) {
    TestSuite root("root");
    root.AddTest(Suite("S", {new CountingCase("a")}));
    root.AddTest(new CountingCase("b"));
    RecordingVisitor visitor;
    // The refusal works inside S alone. Its Accept still returns the true of LeaveSuite, so root
    // goes on to b.
    visitor.refuseEnter = {"S"};
    EXPECT_TRUE(root.Accept(visitor));
    EXPECT_EQ(visitor.events,
              (Events{"enter root", "enter S", "leave S", "visit b", "leave root"}));
}

TEST(TestSuiteAccept, AFalseChildStopsItsLaterSiblingsAndLeaveSuiteDecidesForTheParent) {
    struct Case {
        bool innerLeaveResult;
        Events expected;
    };
    // The refused b stops S before c in both rows. If LeaveSuite answers true for S, root
    // continues with d; if it answers false, S counts as a refusing child and d is skipped.
    // LeaveSuite for root answers true each time, so the whole walk returns true either way.
    const std::vector<Case> cases = {
        {true, {"enter root", "enter S", "visit a", "visit b", "leave S", "visit d", "leave root"}},
        {false, {"enter root", "enter S", "visit a", "visit b", "leave S", "leave root"}},
    };
    for (const Case& outcome : cases) {
        TestSuite root("root");
        root.AddTest(
            Suite("S", {new CountingCase("a"), new CountingCase("b"), new CountingCase("c")}));
        root.AddTest(new CountingCase("d"));
        RecordingVisitor visitor;
        visitor.refuseVisit = {"b"};
        if (!outcome.innerLeaveResult) {
            visitor.refuseLeave = {"S"};
        }
        EXPECT_TRUE(root.Accept(visitor));
        EXPECT_EQ(visitor.events, outcome.expected)
            << "inner LeaveSuite " << outcome.innerLeaveResult;
    }
}

TEST(TestSuiteAccept, VisitsEveryCaseOnceDepthFirstInOrderOfAddition) {
    TestSuite root("root");
    root.AddTest(new CountingCase("z"));
    root.AddTest(Suite("M", {new CountingCase("y"), Suite("N", {new CountingCase("b")}),
                             Suite("Empty", {}), new CountingCase("a")}));
    root.AddTest(new CountingCase("m"));
    // The second pass shows that a walk leaves the tree as it was. "Empty" adds no name, as the
    // collector records cases only.
    for (int pass = 0; pass < 2; ++pass) {
        CaseCollector visitor;
        EXPECT_TRUE(root.Accept(visitor));
        EXPECT_EQ(visitor.visited, (Events{"z", "y", "b", "a", "m"})) << "pass " << pass;
    }
}

void NoBody(quorunittesting::TestFunction&, TestContext&) {}

// Visits itself its own way, as a module's class may: a suite must still call its Accept.
class SelfVisitingCase : public quorunittesting::TestFunction {
public:
    // The list is held by reference and must outlive the case. The test passes the visitor's own
    // list, so entries of both writers stand in the order of the calls.
    SelfVisitingCase(const char* inName, Events& ioEvents)
        : TestFunction(testsupport::U(inName), &NoBody), events(ioEvents) {}
    bool Accept(TestVisitor& inVisitor) override {
        // Recorded before the base Accept reaches the visitor, so "own accept s" stands right
        // before "visit s". A suite that went to the visitor directly would lose this entry.
        events.push_back("own accept " + Narrow(Name()));
        return TestFunction::Accept(inVisitor);
    }

private:
    Events& events;
};

// The library's own cases, a module's subclass of one and a case of a module's own class are
// all visited in order, each through its own Accept, and a refusal stops the siblings alike.
TEST(TestSuiteAccept, EveryKindOfCaseIsVisitedThroughItsOwnAccept) {
    using quorunittesting::TestFunction;
    // Declared before root and so destroyed after it, which keeps the list alive as long as the
    // case that refers to it.
    RecordingVisitor visitor;
    visitor.refuseVisit = {"g"};
    TestSuite root("root");
    root.AddTest(Suite("S", {new TestFunction(testsupport::U("f"), &NoBody),
                             new SelfVisitingCase("s", visitor.events), new CountingCase("c"),
                             new TestFunction(testsupport::U("g"), &NoBody),
                             new TestFunction(testsupport::U("h"), &NoBody)}));
    root.AddTest(new TestFunction(testsupport::U("i"), &NoBody));
    // The refusal of g ends S before h, but LeaveSuite answers true for S, so root still visits i.
    EXPECT_TRUE(root.Accept(visitor));
    EXPECT_EQ(visitor.events, (Events{"enter root", "enter S", "visit f", "own accept s", "visit s",
                                      "visit c", "visit g", "leave S", "visit i", "leave root"}));
}

TEST(TestSuiteAccept, AnExceptionFromTheVisitorPassesOutWithoutLeavingTheSuites) {
    TestSuite root("root");
    root.AddTest(Suite("S", {new CountingCase("a"), new CountingCase("b")}));
    root.AddTest(new CountingCase("c"));
    RecordingVisitor visitor;
    visitor.throwAt = "visit a";
    EXPECT_THROW(root.Accept(visitor), std::runtime_error);
    // Neither "leave S" nor "leave root" follows: the exception unwinds through both Accept calls
    // without another call to the visitor, so a visitor cannot count on a leave for each enter.
    EXPECT_EQ(visitor.events, (Events{"enter root", "enter S", "visit a"}));
}

TEST(TestCaseBaseAccept, AnswersWhatVisitTestCaseAnsweredWithoutRunningTheBody) {
    for (const bool visitResult : {true, false}) {
        CountingCase testCase("c");
        RecordingVisitor visitor;
        if (!visitResult) {
            visitor.refuseVisit = {"c"};
        }
        // A case has no enter or leave step, so the visitor's one answer is the result.
        EXPECT_EQ(testCase.Accept(visitor), visitResult);
        EXPECT_EQ(visitor.events, (Events{"visit c"}));
        EXPECT_EQ(testCase.executions, 0);
    }
}

// Adds a new case to the suite while the suite is being visited.
class GrowingVisitor : public CaseCollector {
public:
    explicit GrowingVisitor(TestSuite& inSuite) : suite(inSuite) {}
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        // Records the name first, so the size is 1 exactly during the first visit and the suite
        // grows only once.
        CaseCollector::VisitTestCase(inTestCase);
        if (visited.size() == 1) {
            // Eight additions to a suite of two can make a growing array move its elements, which
            // would break a walk that held on to iterators or to the old end.
            for (int added = 0; added < 8; ++added) {
                suite.AddTest(new CountingCase("late"));
            }
        }
        return true;
    }

private:
    TestSuite& suite;
};

TEST(TestSuiteAccept, ChildrenAddedDuringAVisitWaitForTheNextVisit) {
    TestSuite suite("S");
    suite.AddTest(new CountingCase("first"));
    suite.AddTest(new CountingCase("second"));
    GrowingVisitor growing(suite);
    EXPECT_TRUE(suite.Accept(growing));
    EXPECT_EQ(growing.visited, (Events{"first", "second"}));
    CaseCollector collector;
    suite.Accept(collector);
    // The two first cases and the eight late ones make ten.
    EXPECT_EQ(collector.visited.size(), 10U);
}

} // namespace

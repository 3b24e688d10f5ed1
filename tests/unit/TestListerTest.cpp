/*
 * Checks which lines the lister writes for a selection, and that it visits the tree without
 * running anything. The fixture's context carries the selection and the output stream; its helper
 * sets a selection, sends a recording lister through a tree and returns the lines written.
 * Recorded visits are kept beside the lines, so a test can tell a case that was visited but not
 * shown from one that was not reached.
 */
#include "TestLister.h"

#include "TraversalTestKit.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestLister;
using quorunittesting::TestSuite;
using namespace testsupport;

using Strings = std::vector<std::string>;

class TestListerListing : public ::testing::Test {
protected:
    TestListerListing() { context.SetTraceOut(out); }

    // Adds the selection to the context, so a caller that wants a different one must reset the
    // context first. The events are copied out because the recording lister is a local.
    Strings List(TestSuite& inRoot, const char* inSelection) {
        context.Specify(U(inSelection));
        Recording<TestLister> lister(context);
        EXPECT_TRUE(inRoot.Accept(lister));
        events = lister.events;
        return SplitLines(out.view());
    }

    TestContext context;
    FlushTrackingStream out;
    // The enter, visit and leave calls of the latest List, in order.
    Strings events;
};

struct SelectionCase {
    const char* selection;
    Strings lines;
};

TEST_F(TestListerListing, ListsTheSelectedTestsBelowTheRoot) {
    // A selection is a prefix that ignores case and may omit root: root.P finds Ping, and math
    // finds both Math tests.
    const SelectionCase cases[] = {
        {"root", {"Math.Add", "Math.Div", "Text.Cat", "Ping"}},
        {"root.Math", {"Math.Add", "Math.Div"}},
        {"math", {"Math.Add", "Math.Div"}},
        {"root.P", {"Ping"}},
        {"root.Nothing", {}},
    };
    for (const SelectionCase& entry : cases) {
        SCOPED_TRACE(entry.selection);
        // Drops the previous row's selection, which would otherwise still apply; the output stream
        // stays set.
        context.Reset();
        out.str(vaziduze::UTF16String());
        const auto root = Root({
            Suite("Math", {new ScriptedTest("Add"), new ScriptedTest("Div")}),
            Suite("Text", {new ScriptedTest("Cat")}),
            new ScriptedTest("Ping"),
        });
        EXPECT_EQ(List(*root, entry.selection), entry.lines);
        // The same for every row: the selection decides what is written, not where the traversal
        // goes.
        EXPECT_EQ(events,
                  (Strings{"enter root", "enter Math", "visit Add", "visit Div", "leave Math",
                           "enter Text", "visit Cat", "leave Text", "visit Ping", "leave root"}));
    }
}

TEST_F(TestListerListing, ShowsSuitesOnlyInTheirTestsPaths) {
    const auto root = Root({
        Suite("Empty", {}),
        Suite("a.b", {new ScriptedTest("Cat")}),
        Suite("", {new ScriptedTest("Add")}),
    });
    // Empty has no test and so no line. Names are joined with dots as they are: a.b keeps its own
    // dot, and the nameless suite leaves a leading one.
    EXPECT_EQ(List(*root, "root"), (Strings{"a.b.Cat", ".Add"}));

    out.str(vaziduze::UTF16String());
    const auto empty = Root({});
    EXPECT_TRUE(List(*empty, "root").empty());
}

TEST_F(TestListerListing, WalksTheWholeTreeAndRunsNothingEvenAfterAStop) {
    // The body fails the test if it is ever called. The tree owns the case, so the pointer stays
    // usable while root lives.
    auto* add = new ScriptedTest("Add", [](TestContext&) { FAIL() << "a listing ran a test"; });
    const auto root = Root({Suite("Math", {add}), new ScriptedTest("Ping")});
    context.Stop();
    EXPECT_EQ(List(*root, "root"), (Strings{"Math.Add", "Ping"}));
    EXPECT_EQ(events, (Strings{"enter root", "enter Math", "visit Add", "leave Math", "visit Ping",
                               "leave root"}));
    EXPECT_EQ(add->Runs(), 0);
    EXPECT_TRUE(context.PassedTests().empty());
    EXPECT_TRUE(context.FailedTests().empty());
    EXPECT_EQ(context.TotalDuration(), boost::posix_time::time_duration());
}

TEST_F(TestListerListing, FlushesEveryLine) {
    const auto root = Root({Suite("Math", {new ScriptedTest("Add"), new ScriptedTest("Div")})});
    List(*root, "root");
    // The stream was flushed exactly where lines end, so a listing cut short still shows its
    // finished lines.
    EXPECT_EQ(out.FlushPoints(), out.LineEnds());
    EXPECT_EQ(out.view(), U("Math.Add\r\nMath.Div\r\n"));
}

} // namespace

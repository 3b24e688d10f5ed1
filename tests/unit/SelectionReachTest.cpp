// The runner and the lister skip the cases below a suite no selected path can reach and match
// nothing below a suite a selected path covers whole. These tests hold both to what matching
// every case's qualified path gives: the same trace, byte for byte, and the same visitor events.

#include "TestLister.h"
#include "TestQualifier.h"
#include "TestRunner.h"

#include "quorunittesting/TestFilter.h"

#include "TraceMask.h"
#include "TraceText.h"
#include "TraversalTestKit.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestLister;
using quorunittesting::TestQualifier;
using quorunittesting::TestRunner;
using quorunittesting::TestSuite;
using testsupport::Body;
using testsupport::Narrow;
using testsupport::Recording;
using testsupport::Root;
using testsupport::ScriptedTest;
using testsupport::Suite;
using testsupport::U;

using Strings = std::vector<std::string>;

// The reference: builds every case's qualified path and asks the context whether it is
// selected; collects the selected paths below the root.
class MatchEveryCase : public TestQualifier {
public:
    // Keeps a reference to the context, so the context must outlive this visitor.
    explicit MatchEveryCase(TestContext& inContext) : context(inContext) {}

    // Builds and matches the path of each case it visits, with no shortcut taken from the suite
    // above, so its answer does not rest on the skipping that the tests compare it with. Returns
    // true for an unselected case as well, so that the traversal goes on to the rest of the tree.
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        vaziduze::UTF16String path;
        QualifiedPath(inTestCase, path);
        if (context.IncludesTest(path)) {
            // The suite part of the path already ends with the separator, as the case name is
            // appended with nothing between them: "Math.Integers." and "Gcd" give
            // "Math.Integers.Gcd". For a case directly below the root, such as "Ping", this part
            // is empty.
            const std::u16string_view below = PathBelowRootView();
            selected.push_back(Narrow(vaziduze::UTF16String(below.data(), below.size())) +
                               Narrow(inTestCase.NameReference()));
        }
        return true;
    }

    Strings selected;

private:
    TestContext& context;
};

// Suites and cases with shared prefixes, names holding the separator and a case whose path is
// also the path of a suite's case ("a.b" + "c" and "a" + "b.c").
std::unique_ptr<TestSuite> MakeTree(const Body& inBody = Body()) {
    // "Mat" is a prefix of "Math", so the path "Ma" reaches both suites while "Mat.Rix" may run
    // only one of them. The path "a.b" covers the suite "a.b" whole but ends inside the suite "a",
    // where it matches "b.c" and the suite "b" only as joined text. Comparing names suite by suite
    // instead of comparing text would miss that. "Empty" gives a suite that can be selected
    // without selecting any case.
    return Root({
        Suite("Math", {new ScriptedTest("Add", inBody),
                       Suite("Integers",
                             {new ScriptedTest("Gcd", inBody), new ScriptedTest("Pow", inBody)}),
                       Suite("Empty", {})}),
        Suite("Mat", {new ScriptedTest("Rix", inBody)}),
        Suite("a.b", {new ScriptedTest("c", inBody)}),
        Suite("a", {new ScriptedTest("b.c", inBody), Suite("b", {new ScriptedTest("d", inBody)})}),
        new ScriptedTest("Ping", inBody),
    });
}

struct Selection {
    // The paths as a caller would give them to Specify. An empty list selects nothing, whereas a
    // list holding one empty path selects every case.
    std::vector<const char*> paths;
    // In the order of the tree, not of the selection, and without the root. A path that two cases
    // share appears twice.
    Strings expected; // what matching every case selects, checked as well
};

// Specify puts "root." in front of a path that does not begin with "root", and matching is then by
// prefix, ignoring case. So "Ma" is stored as "root.Ma" and takes both Math and Mat. "ROOT.Math"
// is stored as "root.ROOT.Math" and takes nothing, while "rootMath" stays as it is and takes
// nothing either. Where selected paths overlap, as "Math.Add" and "Math" do, a case is still
// listed once.
const Selection kSelections[] = {
    {{}, {}},
    {{""},
     {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow", "Mat.Rix", "a.b.c", "a.b.c", "a.b.d",
      "Ping"}},
    {{"root"},
     {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow", "Mat.Rix", "a.b.c", "a.b.c", "a.b.d",
      "Ping"}},
    {{"root."},
     {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow", "Mat.Rix", "a.b.c", "a.b.c", "a.b.d",
      "Ping"}},
    {{"Math"}, {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow"}},
    {{"Math."}, {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow"}},
    {{"root.Math.Integers"}, {"Math.Integers.Gcd", "Math.Integers.Pow"}},
    {{"Ma"}, {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow", "Mat.Rix"}},
    {{"Math.Int"}, {"Math.Integers.Gcd", "Math.Integers.Pow"}},
    {{"Math.Integers.Gcd"}, {"Math.Integers.Gcd"}},
    {{"Math.Integers.G"}, {"Math.Integers.Gcd"}},
    {{"MATH.integers.gCD"}, {"Math.Integers.Gcd"}},
    {{"ROOT.Math"}, {}},
    {{"rOOT"}, {}},
    {{"a.b"}, {"a.b.c", "a.b.c", "a.b.d"}},
    {{"a.b.c"}, {"a.b.c", "a.b.c"}},
    {{"A.B.D"}, {"a.b.d"}},
    {{"a."}, {"a.b.c", "a.b.c", "a.b.d"}},
    {{"Mat.Rix", "Math.Integers.Pow", "Ping"}, {"Math.Integers.Pow", "Mat.Rix", "Ping"}},
    {{"Math.Add", "Math"}, {"Math.Add", "Math.Integers.Gcd", "Math.Integers.Pow"}},
    {{"Nope", "Math.Integers.Gcdx", "Math.Add.More", "Math.Empty"}, {}},
    {{"rootMath"}, {}},
    {{"Pi"}, {"Ping"}},
};

// Quotes each path so that one empty path, shown as two quotation marks, can be told from a
// selection without paths.
std::string Describe(const Selection& inSelection) {
    std::string text = "selection:";
    for (const char* path : inSelection.paths) {
        text += " \"" + std::string(path) + "\"";
    }
    return text;
}

void Specify(TestContext& outContext, const Selection& inSelection) {
    for (const char* path : inSelection.paths) {
        outContext.Specify(U(path));
    }
}

// The reference's selection and visitor events for inSelection over a fresh tree.
Strings ReferenceSelection(const Selection& inSelection, Strings& outEvents) {
    // Context and tree are made anew for each call, so nothing from an earlier selection can
    // affect the reference.
    TestContext context;
    Specify(context, inSelection);
    const auto root = MakeTree();
    Recording<MatchEveryCase> reference(context);
    root->Accept(reference);
    outEvents = reference.events;
    return reference.selected;
}

// One path per line, ended by a carriage return and a line feed. There is no heading, so an empty
// selection must give an empty trace.
std::string ExpectedListing(const Strings& inSelected) {
    std::string text;
    for (const std::string& path : inSelected) {
        text += path + "\r\n";
    }
    return text;
}

// The verbose trace of cases that pass. The first line of each block has the path below the root,
// the second the whole path: "Running: Ping", then "Test: root.Ping". The elapsed time is the
// placeholder that the real trace holds after MaskTimes.
std::string ExpectedRun(const Strings& inSelected) {
    std::string text;
    for (const std::string& path : inSelected) {
        text += testsupport::JoinLines(
            {"Running: " + path, "Test: root." + path, "Elapsed Time: <time>", ""});
    }
    return text;
}

TEST(SelectionReach, ListsWhatMatchingEveryCaseLists) {
    for (const Selection& selection : kSelections) {
        SCOPED_TRACE(Describe(selection));
        Strings referenceEvents;
        const Strings selected = ReferenceSelection(selection, referenceEvents);
        // Holds the reference itself to the table first, so that the comparisons below cannot
        // succeed merely because the reference and the lister are wrong in the same way.
        EXPECT_EQ(selected, selection.expected);

        TestContext context;
        vaziduze::oUTF16StringStream out;
        // Without this the listing would go to the standard output stream and out would stay
        // empty.
        context.SetTraceOut(out);
        Specify(context, selection);
        const auto root = MakeTree();
        Recording<TestLister> lister(context);
        // The result must be true for selections that match nothing too: finding no case is not a
        // failure.
        EXPECT_TRUE(root->Accept(lister));
        EXPECT_EQ(Narrow(out.view()), ExpectedListing(selected));
        EXPECT_EQ(lister.events, referenceEvents);
    }
}

TEST(SelectionReach, RunsWhatMatchingEveryCaseRuns) {
    for (const Selection& selection : kSelections) {
        SCOPED_TRACE(Describe(selection));
        Strings referenceEvents;
        const Strings selected = ReferenceSelection(selection, referenceEvents);

        TestContext context;
        vaziduze::oUTF16StringStream out;
        context.SetTraceOut(out);
        // ExpectedRun spells out the verbose form of the trace, so the flag must be set before the
        // traversal starts.
        context.SetVerbose(true);
        Specify(context, selection);
        const auto root = MakeTree();
        {
            // The enclosing block ends the runner's life before the trace and the passed tests are
            // read.
            Recording<TestRunner> runner(context);
            EXPECT_TRUE(root->Accept(runner));
            EXPECT_EQ(runner.events, referenceEvents);
        }
        // Elapsed times differ from run to run, so they are masked before the text is compared.
        EXPECT_EQ(testsupport::MaskTimes(Narrow(out.view())), ExpectedRun(selected));
        Strings passed;
        for (const vaziduze::UTF16String& path : context.PassedTests()) {
            passed.push_back(Narrow(path));
        }
        Strings expectedPassed;
        for (const std::string& path : selected) {
            // The context records whole paths, so the root goes back in front: "Ping" becomes
            // "root.Ping". Both cases with the path "root.a.b.c" must be recorded, so the lists
            // are compared with their duplicates.
            expectedPassed.push_back("root." + path);
        }
        EXPECT_EQ(passed, expectedPassed);
    }
}

// A filter narrows what the selection lets through: it is asked about exactly the cases the
// selection includes, in order, and only what it accepts is listed or run.
class RecordingFilter : public quorunittesting::TestFilter {
public:
    // Records the path before deciding, so refused cases appear in asked as well. The verdict
    // looks at the last character alone; the check for an empty path must come first, as back() is
    // undefined on an empty string.
    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override {
        asked.push_back(Narrow(inQualifiedPath));
        return !inQualifiedPath.empty() && inQualifiedPath.back() != u'c'; // not a.b.c nor Gcd
    }
    Strings asked;
};

TEST(SelectionReach, AsksTheFilterAboutWhatTheSelectionIncludes) {
    for (const Selection& selection : kSelections) {
        SCOPED_TRACE(Describe(selection));
        Strings referenceEvents;
        const Strings selected = ReferenceSelection(selection, referenceEvents);
        Strings asked;
        Strings accepted;
        for (const std::string& path : selected) {
            asked.push_back("root." + path);
            // Applies the filter's rule to the path without its root, which has the same last
            // character. A selected path here is never empty, so back() is defined.
            if (path.back() != 'c') {
                accepted.push_back(path);
            }
        }
        // The lister and the runner must ask the same questions, so both are held to the one list
        // in asked. Each pass makes its own filter, as paths recorded by the first would otherwise
        // show up in the second.
        for (const bool run : {false, true}) {
            SCOPED_TRACE(run ? "run" : "listing");
            TestContext context;
            vaziduze::oUTF16StringStream out;
            context.SetTraceOut(out);
            context.SetVerbose(run);
            Specify(context, selection);
            RecordingFilter filter;
            const auto root = MakeTree();
            if (run) {
                TestRunner runner(context, &filter);
                root->Accept(runner);
                EXPECT_EQ(testsupport::MaskTimes(Narrow(out.view())), ExpectedRun(accepted));
            } else {
                TestLister lister(context, &filter);
                root->Accept(lister);
                EXPECT_EQ(Narrow(out.view()), ExpectedListing(accepted));
            }
            // The filter must not hear of a case outside the selection, and must be asked once
            // about a case that several selected paths cover: "Math.Add" with "Math" gives a
            // single question about "root.Math.Add".
            EXPECT_EQ(filter.asked, asked);
        }
    }
}

// A body may change the selection while the run goes on; the cases after it are matched
// against the selection as it is when they are visited.
TEST(SelectionReach, FollowsASelectionChangedDuringTheRun) {
    struct Change {
        const char* name;
        const char* selection;
        Body body; // of Math.Add
        // Whole paths of the cases expected to run, in order. Math.Add comes first in each list,
        // as its body makes the change.
        Strings ran;
    };
    // Each change happens while the runner is inside the suite Math, so an answer worked out
    // earlier for that suite or for the root no longer holds. In the second entry the selection
    // has one path before and after the change, so comparing the number of paths would not reveal
    // it.
    const Change changes[] = {
        {"widened",
         "Math.Add",
         [](TestContext& inContext) { inContext.Specify(U("a.b")); },
         {"root.Math.Add", "root.a.b.c", "root.a.b.c", "root.a.b.d"}},
        {"reset to another path of the same count",
         "Math",
         [](TestContext& inContext) {
             // Reset also clears the verbose flag, so it is set again for the cases still to come.
             inContext.Reset();
             inContext.SetVerbose(true);
             inContext.Specify(U("Ping"));
         },
         {"root.Math.Add", "root.Ping"}},
        {"assigned",
         "Mat",
         [](TestContext& inContext) {
             // A copy shares the trace stream and Reset leaves the stream in place, so after the
             // assignment the run still writes to the test's own stream.
             TestContext other(inContext);
             other.Reset();
             other.SetVerbose(true);
             other.Specify(U("a"));
             inContext = other;
         },
         {"root.Math.Add", "root.a.b.c", "root.a.b.c", "root.a.b.d"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        TestContext context;
        vaziduze::oUTF16StringStream out;
        context.SetTraceOut(out);
        context.SetVerbose(true);
        context.Specify(U(change.selection));
        // Sub follows Add in the same suite and is expected in none of the lists. With "Math"
        // selected it would run if the answer for the suite were kept past the change made by Add.
        const auto root = Root({
            Suite("Math", {new ScriptedTest("Add", change.body), new ScriptedTest("Sub")}),
            Suite("Mat", {new ScriptedTest("Rix")}),
            Suite("a.b", {new ScriptedTest("c")}),
            Suite("a", {new ScriptedTest("b.c"), Suite("b", {new ScriptedTest("d")})}),
            new ScriptedTest("Ping"),
        });
        {
            TestRunner runner(context);
            root->Accept(runner);
        }
        Strings ran;
        for (const std::string& line : testsupport::SplitLines(out.view())) {
            // Takes only lines that begin with "Test: "; the 6 below is the length of that prefix,
            // which leaves the whole path.
            if (line.rfind("Test: ", 0) == 0) {
                ran.push_back(line.substr(6));
            }
        }
        EXPECT_EQ(ran, change.ran);
    }
}

} // namespace

/*
 * Checks how a context stores selected paths and how it matches a test's path against them.
 * Storing compares exactly: it looks for "root" at the front and drops repeated paths. Matching
 * compares prefixes and ignores the case of ASCII letters, so two paths stored as separate entries
 * can select the same tests.
 */
#include "Utf16.h"

#include "quorunittesting/TestContext.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestContext;
using testsupport::Narrow;
using testsupport::U;
using vaziduze::UTF16String;

std::vector<std::string> Stored(const TestContext& inContext) {
    std::vector<std::string> paths;
    for (const UTF16String& path : inContext.SpecifiedPaths()) {
        paths.push_back(Narrow(path));
    }
    return paths;
}

TEST(TestContextSpecify, PutsRootInFrontOfEveryPathThatDoesNotBeginWithIt) {
    // Only the four characters "root" are looked for, not a whole name: "roots.Tree" stays as it
    // is, while "roo", " root" and "Root.Math" get the prefix. The empty path becomes "root.",
    // with the separator, which matters for what it matches later.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "root."},
        {"root", "root"},
        {"root.Math", "root.Math"},
        {"Math", "root.Math"},
        {"Math.root", "root.Math.root"},
        {"Root.Math", "root.Root.Math"},
        {"roots.Tree", "roots.Tree"},
        {"roo", "root.roo"},
        {" root", "root. root"},
        {"root.", "root."},
    };
    for (const auto& [given, stored] : cases) {
        TestContext context;
        context.Specify(U(given));
        EXPECT_EQ(Stored(context), std::vector<std::string>{stored}) << "given \"" << given << '"';
    }
}

TEST(TestContextSpecify, KeepsOneEntryPerExactPath) {
    TestContext context;
    context.Specify(U("Math"));
    context.Specify(U("root.Math"));
    context.Specify(U("root.math"));
    context.Specify(U("Strings"));
    // "Math" is stored as "root.Math", so the second call adds nothing, while "root.math" differs
    // in case and is kept. The entries are in order of character code, not of the calls: M and S
    // come before the small m.
    EXPECT_EQ(Stored(context),
              (std::vector<std::string>{"root.Math", "root.Strings", "root.math"}));
}

TEST(TestContextSpecify, KeepsACopyOfThePath) {
    TestContext context;
    UTF16String path = U("Math");
    context.Specify(path);
    // Changes the caller's string after the call, which must not reach the stored path.
    path.assign(u"Other");
    EXPECT_EQ(Stored(context), std::vector<std::string>{"root.Math"});
}

// The specified paths go through Specify and may gain the root prefix; testPath is matched just as
// it is written.
struct SelectionCase {
    std::vector<const char*> specified;
    const char* testPath;
    bool included;
};

TEST(TestContextIncludesTest, SelectsByCaseFoldedPrefixOfTheQualifiedPath) {
    // A prefix need not end at a separator, so "root.Math" takes "root.MathExtra.Pow" and "root"
    // takes "ROOTS". The empty path, stored as "root.", does not take "root". The pairs [ and {, @
    // and `, and the two accented letters differ by 32 in their codes, just as A and a do, so
    // folding that changed more than the letters A to Z would wrongly match them. With several
    // paths, one match is enough.
    const std::vector<SelectionCase> cases = {
        {{"root.Math"}, "root.Math.Add", true},
        {{"root.Math"}, "ROOT.MATH.ADD", true},
        {{"root.MATH"}, "root.math.add", true},
        {{"root.Math"}, "root.MathExtra.Pow", true},
        {{"root.Math"}, "root.Math", true},
        {{"root.Math"}, "root.Mat", false},
        {{"root.Math"}, "root.Strings.Cat", false},
        {{""}, "root.Math.Add", true},
        {{""}, "ROOT.x", true},
        {{""}, "root.", true},
        {{""}, "root", false},
        {{""}, "rootx", false},
        {{"root"}, "root", true},
        {{"root"}, "Root.Math.Add", true},
        {{"root"}, "ROOTS", true},
        {{"root"}, "roo", false},
        {{"Root.Math"}, "root.Math.Add", false},
        {{"Root.Math"}, "root.Root.Math.Add", true},
        {{"roots.Tree"}, "root.roots.Tree.Leaf", false},
        {{"roots.Tree"}, "roots.Tree.Leaf", true},
        {{"root.Math", "root.Strings"}, "root.Strings.Cat", true},
        {{"root.Math", "root.Strings"}, "root.Math.Add", true},
        {{"root.Math", "root.Strings"}, "root.Other.X", false},
        {{""}, "", false},
        {{"root"}, "", false},
        {{"root.\xC3\x84"}, "root.\xC3\xA4", false},
        {{"root.\xC3\x84"}, "root.\xC3\x84.x", true},
        {{"root.["}, "root.{", false},
        {{"root.@"}, "root.`", false},
        {{"root.z"}, "root.Z", true},
        {{"root.a"}, "root.A", true},
    };
    for (const SelectionCase& selection : cases) {
        TestContext context;
        std::string shown;
        for (const char* path : selection.specified) {
            context.Specify(U(path));
            shown += std::string(" \"") + path + '"';
        }
        EXPECT_EQ(context.IncludesTest(U(selection.testPath)), selection.included)
            << "selected" << shown << ", test \"" << selection.testPath << '"';
    }
}

TEST(TestContextIncludesTest, ANewOrResetContextIncludesNothing) {
    TestContext context;
    // Without a selection even the empty path is refused, so nothing specified does not mean
    // everything.
    for (const char* path : {"", "root", "root.", "root.Math.Add"}) {
        EXPECT_FALSE(context.IncludesTest(U(path))) << path;
    }
    context.Specify(U(""));
    // Must hold before the reset, or the refusal after it would prove nothing.
    ASSERT_TRUE(context.IncludesTest(U("root.Math.Add")));
    context.Reset();
    EXPECT_FALSE(context.IncludesTest(U("root.Math.Add")));
    EXPECT_TRUE(context.SpecifiedPaths().empty());
}

} // namespace

// Large and unusual trees through the driver: 100,000 test cases, suites nested 1,000 deep, a
// name of a million units, names holding NUL units and characters outside the Basic
// Multilingual Plane. Listing and running them must work and write the library's texts.

#include "GoldenFile.h"
#include "TestBodies.h"
#include "TraceText.h"
#include "Utf16.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quorunittesting;
using testsupport::U;
using vaziduze::UTF16String;

constexpr testsupport::FailureText kFailsText{"always", "large.cpp", 7, "Fails"};

UTF16String Units(const std::u16string& inText) {
    return UTF16String(inText.data(), inText.size());
}

// A driver of its own for each test, terminated (with every test in it) at the end.
class LargeTree : public ::testing::Test {
protected:
    void SetUp() override { TestDriver::Terminate(); }
    void TearDown() override { TestDriver::Terminate(); }

    static TestDriver& Driver() { return *TestDriver::Instance(); }

    static UTF16String List(const UTF16String& inPath) {
        vaziduze::oUTF16StringStream out;
        Driver().Context().SetTraceOut(out);
        Driver().List(inPath);
        return out.str();
    }

    static UTF16String Run(const UTF16String& inPath) {
        vaziduze::oUTF16StringStream out;
        Driver().Context().SetTraceOut(out);
        Driver().Run(inPath);
        return out.str();
    }
};

// The lines of a text that ends every line with CR LF (checked), as UTF-16 strings.
std::vector<UTF16String> LinesOf(const UTF16String& inText) {
    std::vector<UTF16String> lines;
    std::size_t start = 0;
    while (start < inText.size()) {
        const std::size_t end = inText.find(u"\r\n", start);
        if (end == UTF16String::npos) {
            ADD_FAILURE() << "the text does not end with CR LF";
            break;
        }
        lines.push_back(inText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::size_t CountLines(const UTF16String& inText) {
    std::size_t count = 0;
    for (std::size_t at = inText.find(u"\r\n"); at != UTF16String::npos;
         at = inText.find(u"\r\n", at + 2)) {
        ++count;
    }
    return count;
}

// The lines from "Total Test Time: " on, with the measured time replaced by "<time>".
std::string SummaryOf(const UTF16String& inRun) {
    const std::size_t start = inRun.rfind(u"Total Test Time: ");
    if (start == UTF16String::npos) {
        return "<no summary>";
    }
    return testsupport::MaskTimes(testsupport::Narrow(inRun.substr(start)));
}

TEST_F(LargeTree, AHundredThousandTestCasesAreListedAndRun) {
    constexpr int kSuites = 100;
    constexpr int kCases = 1000;
    for (int suite = 0; suite < kSuites; ++suite) {
        auto* node = new TestSuite("Suite" + std::to_string(suite));
        for (int test = 0; test < kCases; ++test) {
            // One case in a thousand fails; the run goes on after a TestFailure.
            node->AddTest(new TestFunction(U(("Case" + std::to_string(test)).c_str()),
                                           test == 999 ? &testsupport::FailWith<kFailsText>
                                                       : &testsupport::Pass));
        }
        Driver().AddTest(node);
    }

    const std::vector<UTF16String> listing = LinesOf(List(UTF16String()));
    ASSERT_EQ(listing.size(), 2u + kSuites * kCases + 1u);
    EXPECT_EQ(listing[2], U("Suite0.Case0"));
    EXPECT_EQ(listing[2 + 54321], U("Suite54.Case321"));
    EXPECT_EQ(listing[1 + kSuites * kCases], U("Suite99.Case999"));
    EXPECT_EQ(listing.back(), UTF16String());

    const UTF16String run = Run(UTF16String());
    // Per passing case: announcement, header, elapsed time, empty line; a failing one adds its
    // failure text. Then an empty line and a summary of 6 lines plus one per failed case.
    EXPECT_EQ(CountLines(run), 2u + 4u * kSuites * kCases + kSuites + 1u + 6u + kSuites);
    const UTF16String head = U("Running tests:\r\n--------------\r\nRunning: Suite0.Case0\r\n"
                               "Test: root.Suite0.Case0\r\n");
    EXPECT_EQ(run.substr(0, head.size()), head);
    const std::size_t last = run.find(U("Running: Suite99.Case999\r\n"));
    ASSERT_NE(last, UTF16String::npos);
    // The last case's log and the summary, which names the last case of every suite.
    EXPECT_TRUE(testsupport::MatchesGolden("reliability/large-tree-run-end.txt",
                                           testsupport::Narrow(run.substr(last)),
                                           testsupport::GoldenMask::Times));
    EXPECT_EQ(Driver().LastRunOutcome().runCount, kSuites * kCases);

    // A selection in the middle of the tree: the plain prefix "root.Suite5" takes Suite5 and
    // Suite50 to Suite59.
    const std::string selected = SummaryOf(Run(U("suite5")));
    EXPECT_NE(selected.find("    11000 test(s) were run.\r\n    11 test(s) failed.\r\n"),
              std::string::npos)
        << selected.substr(0, 200);
}

TEST_F(LargeTree, SuitesNestedAThousandDeepAreListedAndRun) {
    constexpr int kDepth = 1000;
    std::string path;
    TestSuite* outer = nullptr;
    {
        auto* top = new TestSuite("d0");
        Driver().AddTest(top);
        outer = top;
        path = "d0.";
    }
    for (int depth = 1; depth < kDepth; ++depth) {
        auto* inner = new TestSuite("d" + std::to_string(depth));
        outer->AddTest(inner);
        outer = inner;
        path += "d" + std::to_string(depth) + ".";
    }
    outer->AddTest(new TestFunction(U("Leaf"), &testsupport::FailWith<kFailsText>));
    outer->AddTest(new TestFunction(U("Other"), &testsupport::Pass));
    Driver().AddTest(new TestFunction(U("Beside"), &testsupport::Pass));

    EXPECT_EQ(testsupport::Narrow(List(UTF16String())), "Installed tests:\r\n----------------\r\n" +
                                                            path + "Leaf\r\n" + path +
                                                            "Other\r\nBeside\r\n\r\n");

    // Selecting the innermost suite by its whole path runs only its two cases.
    const std::string selection = "root." + path.substr(0, path.size() - 1);
    const UTF16String run = Run(U(selection.c_str()));
    const std::vector<UTF16String> lines = LinesOf(run);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], U(("Running tests (" + selection + "):").c_str()));
    EXPECT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[2], U(("Running: " + path + "Leaf").c_str()));
    EXPECT_EQ(lines[3], U(("Test: root." + path + "Leaf").c_str()));
    EXPECT_EQ(lines[5], U(("always; file: large.cpp; line: 7; function: Fails")));
    EXPECT_EQ(SummaryOf(run), "Total Test Time: <time>\r\n\r\nTest Summary:\r\n"
                              "    2 test(s) were run.\r\n    1 test(s) failed.\r\n"
                              "    Failed tests:\r\n        root." +
                                  path + "Leaf\r\n");
}

TEST_F(LargeTree, ANameOfAMillionUnitsIsListedAndRun) {
    const UTF16String huge(std::size_t{1} << 20, u'n');
    auto* suite = new TestSuite(std::string(std::size_t{1} << 20, 's'));
    suite->AddTest(new TestFunction(huge, &testsupport::FailWith<kFailsText>));
    Driver().AddTest(suite);
    const UTF16String below = UTF16String(std::size_t{1} << 20, u's') + u"." + huge;

    EXPECT_EQ(List(UTF16String()),
              U("Installed tests:\r\n----------------\r\n") + below + U("\r\n\r\n"));

    // The path given to the run is a million units too; the heading and its dashes grow with it.
    const UTF16String path = u"root." + UTF16String(std::size_t{1} << 20, u'S');
    const std::vector<UTF16String> lines = LinesOf(Run(path));
    ASSERT_EQ(lines.size(), 2u + 5u + 1u + 7u);
    EXPECT_EQ(lines[0], u"Running tests (" + path + u"):");
    EXPECT_EQ(lines[1], UTF16String(lines[0].size(), u'-'));
    EXPECT_EQ(lines[2], u"Running: " + below);
    EXPECT_EQ(lines[3], u"Test: root." + below);
    EXPECT_EQ(lines[13], U("    Failed tests:"));
    EXPECT_EQ(lines[14], u"        root." + below);
}

// A failure whose text holds a NUL unit: the log shows the units before it.
void FailsWithNul(TestFunction&, TestContext&) {
    throw TestFailure(Units(std::u16string(u"before\0after", 12)));
}

TEST_F(LargeTree, NamesWithNulUnitsAndCharactersBeyondTheBasicPlane) {
    // "a", NUL, "b" and a name of two non-BMP characters (surrogate pairs) next to a lone
    // surrogate: every unit is kept as it is in paths, lines and the summary.
    const UTF16String withNul = Units(std::u16string(u"a\0b", 3));
    const UTF16String astral = Units(u"\U0001D518\U0001F600");
    const UTF16String lone = Units(std::u16string(1, char16_t(0xD800)) + u"x");
    auto* suite = new TestSuite("S\xC3\xA4");
    suite->AddTest(new TestFunction(withNul, &FailsWithNul));
    suite->AddTest(new TestFunction(astral, &testsupport::Pass));
    suite->AddTest(new TestFunction(lone, &testsupport::Pass));
    Driver().AddTest(suite);
    // The suite's narrow name is UTF-8: "S" and U+00E4.
    const UTF16String suiteName = Units(u"S\u00E4");

    EXPECT_EQ(List(UTF16String()), U("Installed tests:\r\n----------------\r\n") + suiteName +
                                       u"." + withNul + u"\r\n" + suiteName + u"." + astral +
                                       u"\r\n" + suiteName + u"." + lone + u"\r\n\r\n");

    // Selecting by the path with the NUL unit, in other letter case: only that case runs.
    const UTF16String path = Units(u"root.s\u00E4.") + withNul;
    const std::vector<UTF16String> lines = LinesOf(Run(path));
    ASSERT_EQ(lines.size(), 2u + 5u + 1u + 7u);
    EXPECT_EQ(lines[0], u"Running tests (" + path + u"):");
    EXPECT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[2], u"Running: " + suiteName + u"." + withNul);
    EXPECT_EQ(lines[5], U("before"));
    EXPECT_EQ(lines[12], U("    1 test(s) failed."));
    EXPECT_EQ(lines[14], u"        root." + suiteName + u"." + withNul);

    // The heading counts units: each non-BMP character of a path adds two dashes.

    const UTF16String astralPath = u"root." + suiteName + u"." + astral;
    const std::vector<UTF16String> astralRun = LinesOf(Run(astralPath));
    ASSERT_GE(astralRun.size(), 3u);
    EXPECT_EQ(astralRun[1].size(), 15u + astralPath.size() + 2u);
    EXPECT_EQ(astralRun[2], u"Running: " + suiteName + u"." + astral);
}

} // namespace

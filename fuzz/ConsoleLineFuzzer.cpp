// A console line of arbitrary bytes (decoded as UTF-8) executed against a small installed tree.
// Besides not crashing, not leaking and no undefined behaviour, the reply must be exactly what a
// small model of the console, the selection rule and the runner predicts: the heading and its
// dashes, the listed or announced tests in tree order, and the summary's counts.

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>
#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace quorunittesting;
using vaziduze::UTF16String;

// These three bodies give the three endings of Outcome: returning passes, a thrown failure fails
// and lets the run go on, and a thrown TestError counts as failed and ends the run.
void Passes(TestFunction&, TestContext&) {}
void Fails(TestFunction&, TestContext&) {
    ThrowTestFailure("check", "file", 1, "Fails");
}
void Errs(TestFunction&, TestContext&) {
    throw TestError();
}

UTF16String Units(const std::u16string& inText) {
    return UTF16String(inText.data(), inText.size());
}

// Gives the paths Math.Add, Math.Div and Math.Deep.Inner; the nested suite lets a prefix such as
// "Math.D" reach a deeper level. A change here must be repeated in Cases().
Test* MakeMath() {
    auto* suite = new TestSuite("Math");
    suite->AddTest(new TestFunction(Units(u"Add"), &Passes));
    suite->AddTest(new TestFunction(Units(u"Div"), &Fails));
    auto* deep = new TestSuite("Deep");
    deep->AddTest(new TestFunction(Units(u"Inner"), &Passes));
    suite->AddTest(deep);
    return suite;
}
// The suite's own name holds the separator, so the path a.b.Cat looks like three levels although
// the tree has two.
Test* MakeDots() {
    auto* suite = new TestSuite("a.b");
    suite->AddTest(new TestFunction(Units(u"Cat"), &Passes));
    return suite;
}
Test* MakeStop() {
    return new TestFunction(Units(u"Stop"), &Errs);
}
// Stands after Stop, so it runs only when the selection leaves Stop out.
Test* MakeLate() {
    return new TestFunction(Units(u"Zed"), &Passes);
}
Test* MakeOdd() {
    // The length 5 counts UTF-16 units: one each for U+00C4, NUL and x, two for the surrogate
    // pair. Without it the text would end at the NUL.
    return new TestFunction(Units(std::u16string(u"\u00C4\0x\U0001F600", 5)), &Passes);
}

// The installed cases in tree order: the path below the root and how the body ends.
enum class Outcome { Pass, Fail, Error };
struct Case {
    std::u16string below;
    Outcome outcome;
};
// Written by hand to match the factories, in the order in which the tests are listed and run;
// CheckReply compares the order as well as the content.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {u"Math.Add", Outcome::Pass},
        {u"Math.Div", Outcome::Fail},
        {u"Math.Deep.Inner", Outcome::Pass},
        {u"a.b.Cat", Outcome::Pass},
        {u"Stop", Outcome::Error},
        {u"Zed", Outcome::Pass},
        {std::u16string(u"\u00C4\0x\U0001F600", 5), Outcome::Pass},
    };
    return cases;
}

// ---- The model. ----

char16_t Fold(char16_t inUnit) {
    return inUnit >= u'A' && inUnit <= u'Z' ? char16_t(inUnit + 32) : inUnit;
}

// Matching is a plain prefix test that gives dots no special meaning: "math.d" becomes
// "root.math.d" and selects Math.Div and Math.Deep.Inner. An empty path becomes "root." and
// selects every case. The test for "root" is made before folding, so "Root.Math" becomes
// "root.Root.Math" and selects nothing.
bool Selects(const std::u16string& inPath, const std::u16string& inTest) {
    const std::u16string selected = inPath.compare(0, 4, u"root") == 0 ? inPath : u"root." + inPath;
    if (inTest.empty() || selected.size() > inTest.size()) {
        return false;
    }
    for (std::size_t index = 0; index < selected.size(); ++index) {
        if (Fold(selected[index]) != Fold(inTest[index])) {
            return false;
        }
    }
    return true;
}

std::u16string Decimal(std::size_t inNumber) {
    const std::string digits = std::to_string(inNumber);
    return std::u16string(digits.begin(), digits.end());
}

bool IsBlank(char16_t inUnit) {
    return inUnit == u' ' || inUnit == u'\t';
}

[[noreturn]] void Fail(const char* inWhat) {
    std::fprintf(stderr, "console model mismatch: %s\n", inWhat);
    std::abort();
}

void Expect(bool inCondition, const char* inWhat) {
    if (!inCondition) {
        Fail(inWhat);
    }
}

// CR LF ends a line and does not start another, so an empty text gives no lines, and "A" followed
// by two CR LF gives "A" and one empty line.
std::vector<std::u16string> SplitLines(const std::u16string& inText) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < inText.size()) {
        const std::size_t end = inText.find(u"\r\n", start);
        Expect(end != std::u16string::npos, "every line ends with CR LF");
        lines.push_back(inText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void CheckReply(const std::u16string& inName, const std::u16string& inArguments,
                const std::u16string& inReply) {
    const bool listing = inName == u"test.list";
    std::u16string heading = listing ? u"Installed tests" : u"Running tests";
    if (!inArguments.empty()) {
        heading += u" (" + inArguments + u")";
    }
    heading += u":";
    // The dashes match the heading's UTF-16 units: "Running tests (Math):" gets 21. The argument
    // may itself hold CR LF, so the top is compared as a whole before the rest is split into
    // lines.
    const std::u16string top = heading + u"\r\n" + std::u16string(heading.size(), u'-') + u"\r\n";
    Expect(inReply.compare(0, top.size(), top) == 0, "heading and dashes");
    const std::vector<std::u16string> lines = SplitLines(inReply.substr(top.size()));

    std::vector<std::u16string> expected;
    if (listing) {
        for (const Case& entry : Cases()) {
            if (Selects(inArguments, u"root." + entry.below)) {
                expected.push_back(entry.below);
            }
        }
        // A listing ends with an empty line, even when nothing was selected.
        expected.emplace_back();
        Expect(lines == expected, "listed lines");
        return;
    }
    std::vector<std::u16string> announced;
    for (const std::u16string& line : lines) {
        if (line.compare(0, 9, u"Running: ") == 0) {
            announced.push_back(line.substr(9));
        }
    }
    std::vector<std::u16string> failed;
    bool stopped = false;
    for (const Case& entry : Cases()) {
        // After an error no later case is expected, selected or not; skipping also keeps a later
        // pass from resetting stopped.
        if (stopped || !Selects(inArguments, u"root." + entry.below)) {
            continue;
        }
        expected.push_back(entry.below);
        if (entry.outcome != Outcome::Pass) {
            failed.push_back(u"        root." + entry.below);
        }
        stopped = entry.outcome == Outcome::Error;
    }
    Expect(announced == expected, "announced tests");
    // The summary is found by counting back from the end: five fixed lines, then one more line and
    // the failed paths if there are any. With an empty argument five tests run, and Math.Div and
    // Stop fail, so it takes 5 + 1 + 2 = 8 lines.
    const std::size_t summaryLines = 5 + (failed.empty() ? 0 : 1 + failed.size());
    Expect(lines.size() >= summaryLines, "summary present");
    const std::size_t summary = lines.size() - summaryLines;
    Expect(lines[summary].compare(0, 17, u"Total Test Time: ") == 0, "total time line");
    Expect(lines[summary + 1].empty(), "empty line after the total");
    Expect(lines[summary + 2] == u"Test Summary:", "summary heading");
    const std::u16string runCount = Decimal(expected.size());
    const std::u16string failedCount = Decimal(failed.size());
    Expect(lines[summary + 3] == u"    " + runCount + u" test(s) were run.", "run count");
    Expect(lines[summary + 4] == u"    " + failedCount + u" test(s) failed.", "failed count");
    for (std::size_t index = 0; index < failed.size(); ++index) {
        Expect(lines[summary + 6 + index] == failed[index], "failed paths");
    }
    bool terminated = false;
    for (const std::u16string& line : lines) {
        terminated = terminated || line == u"Test sequence terminated!";
    }
    Expect(terminated == stopped, "termination line");
}

} // namespace

// Runs once, before the first input. The factories have to be registered before
// InstallRegisteredTests is called. The digits sort the registered names in the order of these
// calls, which is also the order of Cases().
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestRegistry::RegisterTest(Units(u"1Math"), &MakeMath);
    TestRegistry::RegisterTest(Units(u"2Dots"), &MakeDots);
    TestRegistry::RegisterTest(Units(u"3Stop"), &MakeStop);
    TestRegistry::RegisterTest(Units(u"4Late"), &MakeLate);
    TestRegistry::RegisterTest(Units(u"5Odd"), &MakeOdd);
    Initialize();
    TestRegistry::InstallRegisteredTests();
    // The tree stays installed for the whole run; Terminate releases it at exit.
    std::atexit(&Terminate);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    const UTF16String line =
        vaziduze::utility::UTF8to16(reinterpret_cast<const char*>(inData), inSize);
    vaziduze::oUTF16StringStream reply;
    const bool found = vaziduze::console::CommandRegistry::Execute(line, reply);

    // The console's split: blanks, the name up to the next blank, blanks, the argument text.
    const std::u16string text(line.data(), line.size());
    // Two blanks, "test.run", a tab and "Math " give the name test.run and the argument "Math ":
    // the blank at the end stays, so this path selects nothing.
    std::size_t position = 0;
    while (position < text.size() && IsBlank(text[position])) {
        ++position;
    }
    const std::size_t nameStart = position;
    while (position < text.size() && !IsBlank(text[position])) {
        ++position;
    }
    const std::u16string name = text.substr(nameStart, position - nameStart);
    while (position < text.size() && IsBlank(text[position])) {
        ++position;
    }
    const bool known = name == u"test.list" || name == u"test.run";
    Expect(found == known, "Execute finds exactly the two commands");
    if (found) {
        CheckReply(name, text.substr(position),
                   std::u16string(reply.view().data(), reply.view().size()));
    } else {
        Expect(reply.view().empty(), "an unknown command writes nothing");
    }
    return 0;
}

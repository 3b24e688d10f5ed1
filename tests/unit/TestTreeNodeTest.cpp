/*
 * Exercises single nodes of the test tree: how a name is decoded and taken over, what copying and
 * assigning a case carries along, and how a TestFunction runs its body. The bodies report through
 * variables at file level: lastBody tells which class's Execute ran and under which name, and
 * RecordingBody keeps the addresses and the number of its calls. These variables outlive a single
 * test, so a check of a count depends on the value it started from.
 */
#include "Utf16.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFailure.h"

#include <vaziduze/SmallBlockAllocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using quorunittesting::TestCaseBase;
using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using quorunittesting::TestVisitor;
using vaziduze::UTF16String;

// Two kinds of test case that tell apart whose body ran.
std::string lastBody;

class FirstKind : public TestCaseBase {
public:
    using TestCaseBase::TestCaseBase;
    void Execute(TestContext&) override { lastBody = "first " + testsupport::Narrow(Name()); }
};

class SecondKind : public TestCaseBase {
public:
    using TestCaseBase::TestCaseBase;
    void Execute(TestContext&) override { lastBody = "second " + testsupport::Narrow(Name()); }
};

TEST(TestName, ASuiteNameIsTheNarrowTextUpToItsFirstNulDecodedWhereItIsUTF8) {
    EXPECT_EQ(TestSuite("Math").Name(), UTF16String(u"Math"));
    // The explicit length 5 carries the NUL into the std::string, which therefore holds M, a, NUL,
    // t, h; the name ends before the NUL.
    EXPECT_EQ(TestSuite(std::string("Ma\0th", 5)).Name(), UTF16String(u"Ma"));
    EXPECT_EQ(TestSuite(std::string("\0x", 2)).Name(), UTF16String());
    EXPECT_EQ(TestSuite("").Name(), UTF16String());
    EXPECT_EQ(TestSuite("\xC3\xA9").Name(), UTF16String(u"\u00E9"));
    // E9 would open a three-byte UTF-8 sequence, but C3 is not a continuation byte, so E9 stands
    // for itself as U+00E9. The C3 A9 after it is a valid pair and decodes to the same character,
    // which gives two units.
    EXPECT_EQ(TestSuite("\xE9\xC3\xA9").Name(), UTF16String(u"\u00E9\u00E9"));
}

TEST(TestCaseBaseCopy, AssignmentCopiesOnlyTheNameAndTheTargetKeepsItsBody) {
    FirstKind target(UTF16String(u"target"));
    const SecondKind source(UTF16String(u"source"));
    TestCaseBase& asBase = target;
    // The base reference selects the assignment of TestCaseBase, which accepts a source of another
    // kind. The target stays a FirstKind object, so its virtual Execute still writes "first", now
    // with the copied name.
    asBase = source;
    EXPECT_EQ(target.Name(), UTF16String(u"source"));
    TestContext context;
    target.Execute(context);
    EXPECT_EQ(lastBody, "first source");
}

TEST(TestCaseBaseCopy, ACopyHasTheSameNameAndItsOwnKindsBody) {
    const FirstKind original(UTF16String(u"original"));
    FirstKind copy(original);
    EXPECT_EQ(copy.Name(), UTF16String(u"original"));
    TestContext context;
    copy.Execute(context);
    EXPECT_EQ(lastBody, "first original");
}

TEST(TestCaseBaseCopy, SelfAssignmentKeepsTheName) {
    FirstKind testCase(UTF16String(u"same"));
    TestCaseBase& alias = testCase;
    // Source and target are one object here, so an assignment that cleared its target before
    // reading the source would lose the name.
    testCase = static_cast<const FirstKind&>(alias);
    EXPECT_EQ(testCase.Name(), UTF16String(u"same"));
}

// What the body of a TestFunction saw.
TestFunction* bodyTest = nullptr;
TestContext* bodyContext = nullptr;
int bodyCalls = 0;

// Keeps addresses rather than copies, so that the test can check that the very same objects
// arrive.
void RecordingBody(TestFunction& inTest, TestContext& inContext) {
    bodyTest = &inTest;
    bodyContext = &inContext;
    ++bodyCalls;
}

TEST(TestFunction, ExecuteCallsTheBodyWithItselfAndTheContext) {
    TestFunction function(UTF16String(u"fn"), &RecordingBody);
    TestContext context;
    function.Execute(context);
    EXPECT_EQ(bodyCalls, 1);
    EXPECT_EQ(bodyTest, &function);
    EXPECT_EQ(bodyContext, &context);
    EXPECT_EQ(function.Name(), UTF16String(u"fn"));
}

TEST(TestFunction, ExceptionsOfTheBodyPassThroughUnchanged) {
    // An int lies outside the std::exception family, so it reaches the caller as an int only if
    // Execute neither catches nor translates it.
    TestFunction function(UTF16String(u"fn"), [](TestFunction&, TestContext&) { throw 7; });
    TestContext context;
    EXPECT_THROW(function.Execute(context), int);
}

TEST(TestFunction, WithoutABodyItFailsInsteadOfPassing) {
    TestFunction function(UTF16String(u"empty"), nullptr);
    TestContext context;
    try {
        function.Execute(context);
        ADD_FAILURE() << "a test without a body passed";
    } catch (const quorunittesting::TestFailure& failure) {
        const std::string text = testsupport::Narrow(UTF16String(failure.Message()));
        // The source file by its name alone, wherever the library was built.
        const std::string start = "the test function has no body; file: TestFunction.cpp; line: ";
        const std::string end = "; function: Execute";
        // Guards the size arithmetic below, which is unsigned and would wrap around for a shorter
        // text. Being strict, it also demands at least one character between the two parts, since
        // the digit check would accept an empty line number.
        ASSERT_GT(text.size(), start.size() + end.size()) << text;
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
        const std::string line = text.substr(start.size(), text.size() - start.size() - end.size());
        EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << text;
    }
}

class FunctionVisitor : public TestVisitor {
public:
    // Answers false so that the test can see Accept hand the visitor's answer back.
    bool VisitTestCase(TestCaseBase& inTestCase) override {
        seen = &inTestCase;
        return false;
    }
    TestCaseBase* seen = nullptr;
};

TEST(TestFunction, IsVisitedAsATestCaseWithoutRunningItsBody) {
    // Drops the calls counted by earlier tests, as the counter is shared.
    bodyCalls = 0;
    TestFunction function(UTF16String(u"fn"), &RecordingBody);
    FunctionVisitor visitor;
    EXPECT_FALSE(function.Accept(visitor));
    EXPECT_EQ(visitor.seen, &function);
    EXPECT_EQ(bodyCalls, 0);
}

// A name given by value is taken over: its text stays where it is, and a node made from a
// literal costs the one string that holds its name.
TEST(TestName, ANameGivenByValueIsTakenOverWithoutACopy) {
    const char16_t* const longName = u"a name too long to live inside the string itself";
    struct Case {
        const char* what;
        // The returned raw pointer owns the node; the loop puts it into a unique_ptr at once.
        std::function<quorunittesting::Test*(UTF16String&&)> make;
    };
    const Case cases[] = {
        {"function", [](UTF16String&& name) { return new TestFunction(std::move(name), nullptr); }},
        {"case base", [](UTF16String&& name) { return new FirstKind(std::move(name)); }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        UTF16String name(longName);
        // The address is read before the move. Finding the same address in the node shows that the
        // buffer changed hands, which works only for a text kept outside the string object; an
        // inline text would have to be copied into the node.
        const char16_t* const text = name.data();
        const std::unique_ptr<quorunittesting::Test> node(entry.make(std::move(name)));
        EXPECT_EQ(node->NameReference().data(), text);
        EXPECT_EQ(node->NameReference(), UTF16String(longName));
    }
}

TEST(TestName, ANodeMadeFromALiteralCostsOneStringBlock) {
    using vaziduze::utility::SmallBlockAllocator;
    // The counter also includes earlier allocations, so only the difference matters. The node is a
    // local variable and takes no block itself; the one counted belongs to its name, and a second
    // would mean that the text was copied on the way.
    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    const TestFunction function(u"a name too long to live inside the string itself", nullptr);
    EXPECT_EQ(SmallBlockAllocator::AllocationCount() - before, 1u);
    EXPECT_EQ(function.NameReference(),
              UTF16String(u"a name too long to live inside the string itself"));
}

} // namespace

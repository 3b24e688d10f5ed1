#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace quorunittesting {

using vaziduze::UTF16String;

class TestCaseBase;
class TestContext;
class TestSuite;

// The visitor interface of the test tree. A suite leads a visitor through its children
// (TestSuite::Accept); a test case hands itself to VisitTestCase.
class QUORUNITTESTING_API TestVisitor {
public:
    virtual ~TestVisitor();

    // Whether the suite's children are visited at all. The default visits them.
    virtual bool EnterSuite(TestSuite& inTestSuite);
    // Whether the enclosing suite goes on with the next sibling.
    virtual bool VisitTestCase(TestCaseBase& inTestCase) = 0;
    // Whether the enclosing suite goes on with the next sibling. The default goes on.
    virtual bool LeaveSuite(TestSuite& inTestSuite);
};

// A node of the test tree: a test case or a suite, with a name.
class QUORUNITTESTING_API Test {
public:
    explicit Test(const UTF16String& inName);
    // Takes the name over without copying it.
    explicit Test(UTF16String&& inName) noexcept;
    // Copies the name only: the copy belongs to no suite.
    Test(const Test& inOther);
    // Copies the name only: the target keeps its kind and its place in the tree.
    Test& operator=(const Test& inOther);
    virtual ~Test();

    virtual bool Accept(TestVisitor& inVisitor) = 0;

    // Tests come from the core library's pool of small blocks: a module makes them by the
    // thousand and a suite deletes them all at once. Placement new
    // keeps working; a derived class aligned beyond the standard goes to the global heap's
    // aligned forms. There is no nothrow form: its matching delete would not know the size.
    static void* operator new(std::size_t inBytes);
    static void* operator new(std::size_t inBytes, std::align_val_t inAlignment);
    static void* operator new(std::size_t, void* inPlace) noexcept { return inPlace; }
    static void operator delete(void* inBlock, std::size_t inBytes) noexcept;
    static void operator delete(void* inBlock, std::size_t inBytes,
                                std::align_val_t inAlignment) noexcept;
    static void operator delete(void*, void*) noexcept {}

    // A copy of the name; changing it leaves the test unchanged.
    UTF16String Name() const;
    // The name itself, without a copy; valid as long as the test lives.
    const UTF16String& NameReference() const noexcept { return name; }

private:
    friend class TestSuite;

    UTF16String name;
    // The suite that owns this test (not owned here); null until a suite takes the test.
    const TestSuite* owner = nullptr;
};

// The base of every test case: derive from it and implement Execute, the test body.
class QUORUNITTESTING_API TestCaseBase : public Test {
public:
    explicit TestCaseBase(const UTF16String& inName);
    explicit TestCaseBase(UTF16String&& inName) noexcept;
    TestCaseBase(const TestCaseBase& inOther);
    TestCaseBase& operator=(const TestCaseBase& inOther);
    ~TestCaseBase() override;

    // Hands this test case to the visitor's VisitTestCase; never runs the body itself.
    bool Accept(TestVisitor& inVisitor) override;

    // The test body. It fails by throwing (ThrowTestFailure, TestError) and passes by returning.
    virtual void Execute(TestContext& inContext) = 0;
};

// A test case whose body is a plain function.
class QUORUNITTESTING_API TestFunction : public TestCaseBase {
public:
    using TestBody = void (*)(TestFunction& inTest, TestContext& inContext);

    TestFunction(const UTF16String& inName, TestBody inBody);
    // Takes the name over without copying it; a name given as a literal or a table's text
    // costs one string instead of two.
    TestFunction(UTF16String&& inName, TestBody inBody) noexcept;
    ~TestFunction() override;

    // Calls the body with this test and the context; nothing else happens around the call.
    // Without a body the test fails (TestFailure) instead of passing without a check.
    void Execute(TestContext& inContext) override;

private:
    TestBody body;
};

// A node that holds other tests, in the order they were added, and owns them.
class QUORUNITTESTING_API TestSuite : public Test {
public:
    // The name is the narrow text up to its first NUL, UTF-8 where it is well-formed and one
    // unit per byte elsewhere (AsciiToUTF16).
    explicit TestSuite(const std::string& inName);
    TestSuite(const TestSuite&) = delete;
    TestSuite& operator=(const TestSuite&) = delete;
    // Deletes every child, first to last.
    ~TestSuite() override;

    // Enters the suite, visits the children in order until one returns false (only when
    // EnterSuite returned true), then leaves the suite and returns what LeaveSuite returned.
    // Children added while the suite is visited wait for the next visit.
    bool Accept(TestVisitor& inVisitor) override;

    // Appends inTest and takes ownership of it. Ignored, with the caller keeping ownership: a
    // null test, a test that already belongs to a suite, and a suite that contains this one
    // (which would make the tree a cycle). If appending throws, the caller keeps ownership.
    void AddTest(Test* inTest);

    // Appends the test that inTest holds and takes it from inTest, returning true. When the
    // suite declines it (null, already in a suite, a cycle, as above) or appending throws, the
    // test stays with inTest, so nothing leaks and the caller still has it; false (or the
    // exception) tells the caller.
    template <class T, class = std::enable_if_t<std::is_base_of<Test, T>::value>>
    bool AddTest(std::unique_ptr<T>&& inTest) {
        Test* const test = inTest.get();
        if (test == nullptr || test->owner != nullptr) {
            return false;
        }
        AddTest(test);
        if (test->owner != this) {
            return false;
        }
        inTest.release();
        return true;
    }

    std::size_t TestCount() const noexcept { return tests.size(); }

private:
    // The driver takes the tests of a module that is unloaded while they are installed out of
    // the tree.
    friend class TestDriver;

    bool IsSelfOrAncestor(const Test* inTest) const noexcept;
    // Removes inTest from the children without deleting it; false when it is not one of them.
    bool RemoveChild(const Test* inTest) noexcept;

    std::vector<Test*> tests; // the children, owned, in order
};

} // namespace quorunittesting

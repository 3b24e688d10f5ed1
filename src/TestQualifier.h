#pragma once

#include "quorunittesting/Test.h"

#include <string_view>

namespace quorunittesting {

// The separator of the components of a qualified path: ".".
extern const UTF16String PathSeparator;

// The visitor that keeps the qualified path of the suites it is inside: every entered suite
// contributes its name followed by PathSeparator. Listers and runners derive from it.
class TestQualifier : public TestVisitor {
public:
    TestQualifier();
    TestQualifier(const TestQualifier&) = delete;
    TestQualifier& operator=(const TestQualifier&) = delete;
    ~TestQualifier() override;

    bool EnterSuite(TestSuite& inTestSuite) override;
    bool LeaveSuite(TestSuite& inTestSuite) override;

protected:
    // The selecting part of a derived visitor keeps this path in step and reads it.
    friend class CaseSelector;

    const UTF16String& CurrentPath() const noexcept { return currentPath; }
    // currentPath without its first component and the separator after it, without a copy;
    // valid until the path changes.
    std::u16string_view PathBelowRootView() const noexcept;
    // Sets outPath to currentPath followed by the name of inTestCase.
    void QualifiedPath(const TestCaseBase& inTestCase, UTF16String& outPath) const;

private:
    UTF16String currentPath;
    // Where the first separator of currentPath stands (npos while it has none); kept as suites
    // are entered and left, so the path below the root costs no search per test case.
    std::size_t firstSeparator = UTF16String::npos;
};

} // namespace quorunittesting

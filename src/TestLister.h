#pragma once

#include "SuiteSelection.h"
#include "TestQualifier.h"

#include "quorunittesting/TestContext.h"

namespace quorunittesting {

// The visitor that lists the selected test cases, one line each: the path below the root suite
// and the test's name. It always walks the whole tree and runs nothing.
class TestLister : public TestQualifier {
public:
    // inContext is not owned and must outlive the lister.
    explicit TestLister(TestContext& inContext);
    ~TestLister() override;

    bool EnterSuite(TestSuite& inTestSuite) override;
    bool VisitTestCase(TestCaseBase& inTestCase) override;
    bool LeaveSuite(TestSuite& inTestSuite) override;

private:
    // Lists inTestCase when inSelected or its path is selected.
    void ListReachableCase(const TestCaseBase& inTestCase, bool inSelected);

    TestContext& context;
    SuiteSelection selection;
    UTF16String qualifiedPath;
};

} // namespace quorunittesting

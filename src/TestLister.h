#pragma once

#include "CaseSelector.h"
#include "TestQualifier.h"

#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

namespace quorunittesting {

// The visitor that lists the selected test cases, one line each: the path below the root suite
// and the test's name. It always walks the whole tree and runs nothing.
class TestLister : public TestQualifier {
public:
    // inContext is not owned and must outlive the lister; so must inFilter, when not null, which
    // selects among the cases the context includes.
    explicit TestLister(TestContext& inContext, TestFilter* inFilter = nullptr);
    ~TestLister() override;

    bool EnterSuite(TestSuite& inTestSuite) override;
    bool VisitTestCase(TestCaseBase& inTestCase) override;
    bool LeaveSuite(TestSuite& inTestSuite) override;

private:
    // Lists inTestCase when it is selected.
    void ListReachableCase(const TestCaseBase& inTestCase);

    TestContext& context;
    CaseSelector selector;
};

} // namespace quorunittesting

#pragma once

#include "CaseSelector.h"
#include "TestQualifier.h"

#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

namespace quorunittesting {

// The visitor that lists the selected test cases, one line each: the path below the root suite
// and the test's name. It always walks the whole tree and runs nothing; what it lists is what
// its CaseSelector selects, the same part the runner selects with.
class TestLister : public TestQualifier {
    TestContext& context; // not owned
    CaseSelector selector;

    // Lists inTestCase when it is selected.
    void ListReachableCase(const TestCaseBase& inTestCase);

public:
    // inContext, and inFilter when not null, are not owned and must outlive the lister.
    explicit TestLister(TestContext& inContext, TestFilter* inFilter = nullptr);

    // Each returns true: a listing never stops early.
    bool EnterSuite(TestSuite& inTestSuite) override;
    bool VisitTestCase(TestCaseBase& inTestCase) override;
    bool LeaveSuite(TestSuite& inTestSuite) override;
};

} // namespace quorunittesting

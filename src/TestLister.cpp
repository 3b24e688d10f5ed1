#include "TestLister.h"

#include "core/EndLine.h"

namespace quorunittesting {

TestLister::TestLister(TestContext& inContext, TestFilter* inFilter)
    : context(inContext), filter(inFilter) {}

TestLister::~TestLister() = default;

bool TestLister::EnterSuite(TestSuite& inTestSuite) {
    TestQualifier::EnterSuite(inTestSuite);
    return true;
}

bool TestLister::LeaveSuite(TestSuite& inTestSuite) {
    TestQualifier::LeaveSuite(inTestSuite);
    return true;
}

bool TestLister::VisitTestCase(TestCaseBase& inTestCase) {
    QualifiedPath(inTestCase, qualifiedPath);
    if (context.IncludesTest(qualifiedPath) &&
        (filter == nullptr || filter->Accepts(qualifiedPath))) {
        context.TraceOut() << PathBelowRootView() << inTestCase.NameReference() << core::EndLine;
    }
    return true;
}

} // namespace quorunittesting

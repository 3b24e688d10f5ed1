#include "TestLister.h"

#include "core/EndLine.h"

namespace quorunittesting {

TestLister::TestLister(TestContext& inContext) : context(inContext) {}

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
    if (context.IncludesTest(qualifiedPath)) {
        context.TraceOut() << PathBelowRootView() << inTestCase.NameReference() << core::EndLine;
    }
    return true;
}

} // namespace quorunittesting

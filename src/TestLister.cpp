#include "TestLister.h"

#include "core/EndLine.h"

namespace quorunittesting {

TestLister::TestLister(TestContext& inContext) : context(inContext) {}

TestLister::~TestLister() = default;

bool TestLister::EnterSuite(TestSuite& inTestSuite) {
    const std::size_t pathBefore = CurrentPath().size();
    TestQualifier::EnterSuite(inTestSuite);
    selection.Enter(inTestSuite, pathBefore, CurrentPath(), context.SpecifiedPaths());
    return true;
}

bool TestLister::LeaveSuite(TestSuite& inTestSuite) {
    TestQualifier::LeaveSuite(inTestSuite);
    selection.Leave(inTestSuite, CurrentPath().size());
    return true;
}

bool TestLister::VisitTestCase(TestCaseBase& inTestCase) {
    const SuiteSelection::Reach reach = selection.CaseReach(CurrentPath().size());
    if (reach == SuiteSelection::Reach::kNone) {
        return true;
    }
    QualifiedPath(inTestCase, qualifiedPath);
    if (reach == SuiteSelection::Reach::kAll || context.IncludesTest(qualifiedPath)) {
        context.TraceOut() << PathBelowRootView() << inTestCase.NameReference() << core::EndLine;
    }
    return true;
}

} // namespace quorunittesting

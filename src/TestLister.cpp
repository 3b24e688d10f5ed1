#include "TestLister.h"

#include "core/EndLine.h"
#include "core/NoInline.h"

namespace quorunittesting {

TestLister::TestLister(TestContext& inContext, TestFilter* inFilter)
    : context(inContext), filter(inFilter) {}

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
    // Kept apart from the work on a reachable case, so that a case no selected path reaches
    // costs a few instructions.
    const SuiteSelection::Reach reach = selection.CaseReach(CurrentPath().size());
    if (reach != SuiteSelection::Reach::kNone) {
        ListReachableCase(inTestCase, reach == SuiteSelection::Reach::kAll);
    }
    return true;
}

QUORUN_NOINLINE void TestLister::ListReachableCase(const TestCaseBase& inTestCase,
                                                   bool inSelected) {
    QualifiedPath(inTestCase, qualifiedPath);
    // The filter only narrows what the selection lets through.
    if ((inSelected || context.IncludesTest(qualifiedPath)) &&
        (filter == nullptr || filter->Accepts(qualifiedPath))) {
        context.TraceOut() << PathBelowRootView() << inTestCase.NameReference() << core::EndLine;
    }
}

} // namespace quorunittesting

#include "TestLister.h"

#include "NoInline.h"
#include "core/EndLine.h"

namespace quorunittesting {

TestLister::TestLister(TestContext& inContext, TestFilter* inFilter)
    : context(inContext), selector(*this, inContext, inFilter) {}

bool TestLister::EnterSuite(TestSuite& inTestSuite) {
    selector.EnterSuite(inTestSuite);
    return true;
}

bool TestLister::LeaveSuite(TestSuite& inTestSuite) {
    selector.LeaveSuite(inTestSuite);
    return true;
}

bool TestLister::VisitTestCase(TestCaseBase& inTestCase) {
    // Kept apart from the work on a reachable case, so that a case no selected path reaches
    // costs a few instructions.
    if (selector.MayReachCase()) {
        ListReachableCase(inTestCase);
    }
    return true;
}

QUORUN_NOINLINE void TestLister::ListReachableCase(const TestCaseBase& inTestCase) {
    if (selector.SelectedPath(inTestCase) != nullptr) {
        context.TraceOut() << PathBelowRootView() << inTestCase.NameReference() << core::EndLine;
    }
}

} // namespace quorunittesting

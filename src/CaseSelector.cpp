/*
 * Keeps the visitor's path and the selection in step, so that most of the work of choosing cases
 * is settled once for a suite and not again for its cases.
 */
#include "CaseSelector.h"

namespace quorunittesting {

CaseSelector::CaseSelector(TestQualifier& inQualifier, TestContext& inContext,
                           TestFilter* inFilter) noexcept
    : qualifier(inQualifier), context(inContext), filter(inFilter) {}

CaseSelector::~CaseSelector() = default;

void CaseSelector::EnterSuite(TestSuite& inTestSuite) {
    const std::size_t pathBefore = qualifier.CurrentPath().size();
    // The qualified call bypasses virtual dispatch, so a visitor's override that calls this
    // selector is not entered again.
    qualifier.TestQualifier::EnterSuite(inTestSuite);
    selection.Enter(inTestSuite, pathBefore, qualifier.CurrentPath(), context.SpecifiedPaths());
}

void CaseSelector::LeaveSuite(TestSuite& inTestSuite) {
    qualifier.TestQualifier::LeaveSuite(inTestSuite);
    selection.Leave(inTestSuite, qualifier.CurrentPath().size());
}

const UTF16String* CaseSelector::SelectedPath(const TestCaseBase& inTestCase) {
    qualifier.QualifiedPath(inTestCase, qualifiedPath);
    const bool all =
        selection.CaseReach(qualifier.CurrentPath().size()) == SuiteSelection::Reach::kAll;
    // When the whole suite is reached, the context is not asked about the path; the filter still
    // is.
    if ((all || context.IncludesTest(qualifiedPath)) &&
        (filter == nullptr || filter->Accepts(qualifiedPath))) {
        return &qualifiedPath;
    }
    return nullptr;
}

} // namespace quorunittesting

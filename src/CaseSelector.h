#pragma once

#include "SuiteSelection.h"
#include "TestQualifier.h"

#include "quorunittesting/TestContext.h"
#include "quorunittesting/TestFilter.h"

#include <cstddef>

namespace quorunittesting {

// The selecting part that the runner and the lister share: it keeps the qualified path of the
// visitor it belongs to in step with the suites entered and left, works out as each suite is
// entered which of its cases the context's selection can reach, and tells for a case whether it
// is selected: the context includes its path and the filter, when there is one, accepts it (the
// filter only narrows what the selection lets through).
class CaseSelector {
public:
    // inQualifier is the visitor this selector belongs to; it, inContext and inFilter (when not
    // null) are not owned and must outlive the selector.
    CaseSelector(TestQualifier& inQualifier, TestContext& inContext, TestFilter* inFilter) noexcept;
    CaseSelector(const CaseSelector&) = delete;
    CaseSelector& operator=(const CaseSelector&) = delete;
    ~CaseSelector();

    // The qualifier's EnterSuite and LeaveSuite, with the selection worked out beside them.
    void EnterSuite(TestSuite& inTestSuite);
    void LeaveSuite(TestSuite& inTestSuite);

    // Whether a case visited now may be selected at all. Inline: it is asked once for every
    // visited case, and a case no selected path reaches costs only this.
    bool MayReachCase() const noexcept {
        return selection.CaseReach(qualifier.CurrentPath().size()) != SuiteSelection::Reach::kNone;
    }

    // The qualified path of inTestCase when it is selected, null otherwise; valid until the next
    // case is asked about. Only for a case MayReachCase lets through.
    const UTF16String* SelectedPath(const TestCaseBase& inTestCase);

private:
    TestQualifier& qualifier;
    TestContext& context;
    TestFilter* filter; // may be null
    SuiteSelection selection;
    UTF16String qualifiedPath; // reused for every case, so it rarely allocates
};

} // namespace quorunittesting

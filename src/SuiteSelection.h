#pragma once

#include "SelectionChanges.h"

#include "quorunittesting/Test.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace quorunittesting {

// Which test cases below the suites being visited a selection can reach, worked out once as
// each suite is entered, so that a case below a suite no selected path reaches costs neither a
// qualified path nor a match. A selected path is a case-folded prefix of the paths it selects:
// below a suite whose qualified path some selected path begins, every case is selected; below
// a suite whose path neither begins with a selected path nor begins one, none is (bench/
// README.md, row "suite reach").
//
// The answer falls back to kSome (match each case) whenever it could be out of date: some
// selection changed since the traversal began (a test body may change its context's), a suite
// left that was not the one entered last, or a path that did not shrink back to what it was
// before the suite.
class SuiteSelection {
public:
    enum class Reach : unsigned char {
        kSome, // match each case
        kAll,  // every case below is selected
        kNone, // no case below is selected
    };

    SuiteSelection();
    SuiteSelection(const SuiteSelection&) = delete;
    SuiteSelection& operator=(const SuiteSelection&) = delete;
    ~SuiteSelection();

    // inSuite has just been entered; inPathBefore and inSuitePath are the qualified path
    // before and after its name and separator were appended. inSelected must stay alive while
    // the traversal lasts (it is the context's set of selected paths).
    void Enter(const TestSuite& inSuite, std::size_t inPathBefore, std::u16string_view inSuitePath,
               const std::set<UTF16String>& inSelected);
    // inSuite has just been left, and inPathAfter is the size of the path after that.
    void Leave(const TestSuite& inSuite, std::size_t inPathAfter) noexcept;

    // The reach of the selection for a test case visited while the qualified path has
    // inPathSize units.
    // Inline: it is asked once for every visited case.
    Reach CaseReach(std::size_t inPathSize) const noexcept {
        if (currentReach == Reach::kSome || inPathSize != currentPathSize || !IsSameSelection()) {
            return Reach::kSome;
        }
        return currentReach;
    }

    // The reach of inSelected below a suite whose qualified path is inSuitePath.
    static Reach ReachBelow(std::u16string_view inSuitePath,
                            const std::set<UTF16String>& inSelected) noexcept;

private:
    struct Entry {
        const TestSuite* suite; // not owned
        std::size_t pathBefore;
        std::size_t pathAfter;
        Reach reach;
    };

    // Sets currentReach and currentPathSize from the innermost entry.
    void UpdateCurrent() noexcept;
    // Whether no selection changed since the entries were begun.
    bool IsSameSelection() const noexcept { return SelectionChangeCount() == selectionChanges; }

    std::vector<Entry> entries;
    std::uint64_t selectionChanges = 0; // the count of selection changes when they were begun
    bool trusted = true; // false from the first sign that the entries could be out of date
    // The innermost entry's reach and path size; kSome while there is none or untrusted.
    Reach currentReach = Reach::kSome;
    std::size_t currentPathSize = 0;
};

} // namespace quorunittesting

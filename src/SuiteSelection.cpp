/*
 * Keeps a stack of the suites being visited, each with what the selection can reach below it.
 * Enter pushes and Leave pops, and both end in UpdateCurrent, which copies the top into the two
 * fields CaseReach reads. Once trusted turns false it stays so for this object, and every later
 * answer is kSome, which costs matching but excludes no case.
 */
#include "SuiteSelection.h"

#include "FoldedPrefix.h"

namespace quorunittesting {

namespace {

std::u16string_view View(const UTF16String& inText) noexcept {
    return std::u16string_view(inText.data(), inText.size());
}

} // namespace

SuiteSelection::SuiteSelection() = default;

SuiteSelection::~SuiteSelection() = default;

SuiteSelection::Reach SuiteSelection::ReachBelow(std::u16string_view inSuitePath,
                                                 const std::set<UTF16String>& inSelected) noexcept {
    bool reachable = false;
    // With no selected path the loop does not run and the result is kNone. A full match ends the
    // search at once, while a partial one must go on, since a later path may still give kAll.
    for (const UTF16String& selected : inSelected) {
        const std::u16string_view path = View(selected);
        if (IsFoldedPrefix(path, inSuitePath)) {
            return Reach::kAll;
        }
        // A selected path that goes on below the suite can select some of its cases.
        reachable = reachable || IsFoldedPrefix(inSuitePath, path);
    }
    return reachable ? Reach::kSome : Reach::kNone;
}

void SuiteSelection::Enter(const TestSuite& inSuite, std::size_t inPathBefore,
                           std::u16string_view inSuitePath,
                           const std::set<UTF16String>& inSelected) {
    if (entries.empty()) {
        selectionChanges = SelectionChangeCount();
    } else if (!IsSameSelection()) {
        trusted = false;
    }
    Reach reach = Reach::kSome;
    if (trusted) {
        // What holds below the enclosing suite holds below this one: its path only grows.
        const Reach outer = entries.empty() ? Reach::kSome : entries.back().reach;
        // An outer kAll or kNone is inherited without looking at the selected paths again.
        reach = outer != Reach::kSome ? outer : ReachBelow(inSuitePath, inSelected);
    }
    // Pushed even when untrusted, so that each Leave still finds its own entry. Only the path's
    // size is kept, not the view, whose text may move as the path grows.
    entries.push_back(Entry{&inSuite, inPathBefore, inSuitePath.size(), reach});
    UpdateCurrent();
}

void SuiteSelection::Leave(const TestSuite& inSuite, std::size_t inPathAfter) noexcept {
    if (entries.empty()) {
        trusted = false;
    } else {
        const Entry& last = entries.back();
        // The path must be back at its size from before the suite; otherwise the sizes in the
        // outer entries may no longer fit it.
        if (last.suite != &inSuite || last.pathBefore != inPathAfter) {
            trusted = false;
        }
        entries.pop_back();
    }
    UpdateCurrent();
}

void SuiteSelection::UpdateCurrent() noexcept {
    if (!trusted || entries.empty()) {
        currentReach = Reach::kSome;
        // CaseReach returns on kSome before it compares sizes, so this 0 is never taken for a real
        // path size.
        currentPathSize = 0;
        return;
    }
    currentReach = entries.back().reach;
    currentPathSize = entries.back().pathAfter;
}

} // namespace quorunittesting

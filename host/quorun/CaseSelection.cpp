/*
 * Puts a case through the exact path, the pattern, the position range and the shard, in that
 * order. Each pass restarts the counters, but the recording switch stays as it was set.
 */
#include "CaseSelection.h"

namespace quorun {

void CaseSelection::BeginPass() noexcept {
    offered = 0;
    selected = 0;
    current = 0;
    taken.clear();
}

void CaseSelection::BeginRun() noexcept {
    exact = false;
    exactPath.clear();
    BeginPassFrom(0);
}

void CaseSelection::BeginExactRun(const vaziduze::UTF16String& inQualifiedPath) {
    exactPath = inQualifiedPath;
    exact = true;
    BeginPassFrom(0);
}

void CaseSelection::BeginPassFrom(std::uint64_t inPosition) noexcept {
    BeginPass();
    from = inPosition;
    single = false;
}

void CaseSelection::BeginPassOf(std::uint64_t inPosition) noexcept {
    BeginPass();
    from = inPosition;
    single = true;
}

bool CaseSelection::Accepts(const vaziduze::UTF16String& inQualifiedPath) {
    if (exact && inQualifiedPath != exactPath) {
        return false;
    }
    ++offered;
    if (pattern != nullptr && !pattern->AcceptsQualified(inQualifiedPath)) {
        return false;
    }
    // Counted before the range and shard checks, so a case has the same position in every pass
    // that offers the same cases: with from at 2, the first two still use up 0 and 1.
    const std::uint64_t position = selected++;
    if (position < from || (single && position != from)) {
        return false;
    }
    // A case taken alone was this shard's when it was first taken.
    if (!single && !shards.Takes(position)) {
        return false;
    }
    current = position;
    if (recording) {
        taken.push_back(position);
    }
    return true;
}

} // namespace quorun

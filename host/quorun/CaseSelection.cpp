#include "CaseSelection.h"

namespace quorun {

void CaseSelection::BeginRun() noexcept {
    exact = false;
    exactPath.clear();
    selected = 0;
}

void CaseSelection::BeginExactRun(const vaziduze::UTF16String& inQualifiedPath) {
    exactPath = inQualifiedPath;
    exact = true;
    selected = 0;
}

bool CaseSelection::Accepts(const vaziduze::UTF16String& inQualifiedPath) {
    if (exact && inQualifiedPath != exactPath) {
        return false;
    }
    const std::uint64_t position = selected++;
    return shards.Takes(position);
}

} // namespace quorun

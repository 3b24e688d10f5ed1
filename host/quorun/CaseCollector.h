#pragma once

#include "CasePattern.h"

#include <quorunittesting/TestFilter.h>

#include <vector>

namespace quorun {

// A filter that lets nothing through and keeps the qualified path of every case it was asked
// about that the session's pattern accepts: set on a listing, it collects the cases the
// listing's path selects.
class CaseCollector : public quorunittesting::TestFilter {
public:
    // inPattern: not owned, must outlive the collector; null for none.
    explicit CaseCollector(const CasePattern* inPattern = nullptr) : pattern(inPattern) {}

    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override;

    const std::vector<vaziduze::UTF16String>& Paths() const noexcept { return paths; }

private:
    const CasePattern* pattern;
    std::vector<vaziduze::UTF16String> paths;
};

} // namespace quorun

#pragma once

#include "CasePattern.h"

#include <quorunittesting/TestFilter.h>

namespace quorun {

// The session's case pattern as the driver's filter of a listing.
class PatternFilter : public quorunittesting::TestFilter {
public:
    // inPattern: not owned, must outlive the filter.
    explicit PatternFilter(const CasePattern& inPattern) : pattern(inPattern) {}

    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override;

private:
    const CasePattern& pattern;
};

} // namespace quorun

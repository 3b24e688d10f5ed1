#pragma once

#include <quorunittesting/TestFilter.h>

#include <vector>

namespace quorun {

// A filter that lets nothing through and keeps the qualified path of every case it was asked
// about: set on a listing, it collects the cases the listing's path selects.
class CaseCollector : public quorunittesting::TestFilter {
public:
    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override;

    const std::vector<vaziduze::UTF16String>& Paths() const noexcept { return paths; }

private:
    std::vector<vaziduze::UTF16String> paths;
};

} // namespace quorun

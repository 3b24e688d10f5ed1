#pragma once

#include <vaziduze/Strings.h>

#include <cstddef>
#include <vector>

namespace quorun {

// How many test cases the installed tree holds under the top-level tests named inTopLevelNames
// (a registered test that is a case counts as one). Counted by a silent listing of the driver:
// its trace stream and filter are put back afterwards. Not from inside a listing or run.
std::size_t InstalledCases(const std::vector<vaziduze::UTF16String>& inTopLevelNames);

} // namespace quorun

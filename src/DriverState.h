#pragma once

#include "quorunittesting/Test.h"

#include <cstdint>
#include <vector>

namespace quorunittesting {
namespace driver {

// What the library asks of the current driver (TestDriver.cpp), beyond its exported members.

// Distinguishes drivers: every driver of the process gets a new, larger number; 0 while there
// is none.
std::uint64_t CurrentGeneration() noexcept;
// Throws std::logic_error when a listing or run of the current driver is in progress.
void RefuseTerminationDuringTraversal();
// Whether a listing or run of the current driver is in progress.
bool TraversalInProgress() noexcept;
// Takes the top-level tests inTests, which the current driver's root suite holds, out of the
// tree without deleting them: their module is about to be unloaded while they are installed,
// so neither they nor their destructors may run again. They are kept, never deleted, and every
// later listing or run of this driver throws std::logic_error.
void DetachUnloadedTests(const std::vector<Test*>& inTests);
// The root suite of the current driver, made by the call when there is none.
TestSuite& RootSuite();

} // namespace driver
} // namespace quorunittesting

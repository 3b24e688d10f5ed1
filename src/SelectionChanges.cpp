/*
 * Defines the process-wide count of selection changes, starting at zero.
 */
#include "SelectionChanges.h"

namespace quorunittesting {

std::atomic<std::uint64_t> selectionChangesInProcess{0};

} // namespace quorunittesting

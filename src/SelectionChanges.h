#pragma once

#include <atomic>
#include <cstdint>

namespace quorunittesting {

// Counts every change of any context's selection in the process (Specify, Reset, assignment),
// so that a traversal that worked out what its selection reaches sees when that may have
// changed under it, from a test body for example.
extern std::atomic<std::uint64_t> selectionChangesInProcess;

inline void CountSelectionChange() noexcept {
    selectionChangesInProcess.fetch_add(1, std::memory_order_relaxed);
}

inline std::uint64_t SelectionChangeCount() noexcept {
    return selectionChangesInProcess.load(std::memory_order_relaxed);
}

} // namespace quorunittesting

#pragma once

#include "vaziduze/Export.h"

#include <cstddef>
#include <cstdint>

namespace vaziduze {
namespace utility {

// The allocator behind every string of the core library. Blocks come from the global heap;
// a failed allocation throws std::bad_alloc.
class VAZIDUZE_API SmallBlockAllocator {
public:
    static void* Allocate(std::size_t inBytes);
    static void Dispose(void* inBlock, std::size_t inBytes) noexcept;

    // Number of successful Allocate calls since the process started (for tests and diagnostics).
    static std::uint64_t AllocationCount() noexcept;
};

} // namespace utility
} // namespace vaziduze

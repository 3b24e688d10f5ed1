#pragma once

#include "vaziduze/Export.h"

#include <cstddef>
#include <cstdint>

namespace vaziduze {
namespace utility {

// The allocator behind every string of the core library (and of the library's test objects).
// Blocks of up to 512 bytes come from a pool of size classes, carved from large chunks that stay
// with the pool for the life of the process; larger blocks come from the global heap. A build
// without the pool (VAZIDUZE_POOL_BLOCKS=0, and every AddressSanitizer build) takes every block
// from the global heap. A failed allocation throws std::bad_alloc.
class VAZIDUZE_API SmallBlockAllocator {
public:
    static void* Allocate(std::size_t inBytes);
    static void Dispose(void* inBlock, std::size_t inBytes) noexcept;

    // Number of successful Allocate calls since the process started (for tests and diagnostics).
    static std::uint64_t AllocationCount() noexcept;
};

} // namespace utility
} // namespace vaziduze

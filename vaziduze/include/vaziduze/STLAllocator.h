/*
 * Lets standard containers and strings take their memory from the small-block pool. The adaptor
 * holds no state, so copies, rebound copies and equality tests all come for free.
 */
#pragma once

#include "vaziduze/SmallBlockAllocator.h"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

namespace vaziduze {

// Standard-library allocator adaptor over utility::SmallBlockAllocator.
template <typename T> class STLAllocator {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    STLAllocator() noexcept = default;
    // Containers rebind the allocator to their own node types through this conversion; there is
    // nothing to copy.
    template <typename U> STLAllocator(const STLAllocator<U>&) noexcept {}

    T* allocate(std::size_t inCount) {
        // Keeps the byte count from wrapping: with a 2-byte T and a 64-bit size_t, 2^63 elements
        // would multiply to 0 bytes.
        if (inCount > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(utility::SmallBlockAllocator::Allocate(inCount * sizeof(T)));
    }
    // inCount must be the count given to allocate, because the byte size is recomputed from it.
    void deallocate(T* inBlock, std::size_t inCount) noexcept {
        utility::SmallBlockAllocator::Dispose(inBlock, inCount * sizeof(T));
    }

    friend bool operator==(const STLAllocator&, const STLAllocator&) noexcept { return true; }
    friend bool operator!=(const STLAllocator&, const STLAllocator&) noexcept { return false; }
};

} // namespace vaziduze

#include "vaziduze/SmallBlockAllocator.h"

#include <atomic>
#include <new>

namespace vaziduze {
namespace utility {

namespace {
std::atomic<std::uint64_t> allocationCount{0};
}

void* SmallBlockAllocator::Allocate(std::size_t inBytes) {
    void* block = ::operator new(inBytes);
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void SmallBlockAllocator::Dispose(void* inBlock, std::size_t inBytes) noexcept {
    ::operator delete(inBlock, inBytes);
}

std::uint64_t SmallBlockAllocator::AllocationCount() noexcept {
    return allocationCount.load(std::memory_order_relaxed);
}

} // namespace utility
} // namespace vaziduze

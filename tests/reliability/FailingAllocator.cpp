/*
 * Replaces the global operator new and delete family so that a test can make one chosen allocation
 * fail and can check that every block came back. The new forms go through Allocate, which first
 * asks MustFail whether this allocation is the chosen one and then takes memory from the C heap;
 * the delete forms go through Release. All state sits in process-wide atomics, shared by every
 * thread. A sweep calls BeginPass, keeps an Armed object alive around the code under test, then
 * reads Fired, Numbered and LiveBlocks.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <execinfo.h>
#include <new>

namespace failingallocator {

namespace {

// Counts blocks whether or not the allocator is armed, so a block taken while armed and freed
// later still balances.
std::atomic<std::int64_t> liveBlocks{0};
std::atomic<bool> armed{false};
std::atomic<std::uint64_t> numbered{0};
std::atomic<std::uint64_t> failAt{0};
std::atomic<bool> fired{false};

// Numbers the allocation when armed; true when it is the one that must fail.
bool MustFail() noexcept {
    if (!armed.load(std::memory_order_relaxed)) {
        return false;
    }
    // fetch_add gives the old value, so the first armed allocation gets 1 and a failAt of 0 never
    // matches. Each number is handed out once per pass, so a retry after the failure succeeds.
    const std::uint64_t number = numbered.fetch_add(1, std::memory_order_relaxed) + 1;
    if (number == failAt.load(std::memory_order_relaxed)) {
        fired.store(true, std::memory_order_relaxed);
        // QUORUN_SHOW_FAILING_ALLOCATION=K prints where allocation K fails (for debugging).
        const char* show = std::getenv("QUORUN_SHOW_FAILING_ALLOCATION");
        if (show != nullptr && std::strtoull(show, nullptr, 10) == number) {
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        }
        return true;
    }
    return false;
}

void* TryAllocate(std::size_t inSize, std::size_t inAlignment) noexcept {
    if (inSize == 0) {
        inSize = 1;
    }
    // malloc already aligns for max_align_t; only stricter alignments need posix_memalign. Memory
    // from either goes back through free, which lets Release serve every delete form.
    if (inAlignment <= alignof(std::max_align_t)) {
        return std::malloc(inSize);
    }
    void* block = nullptr;
    return posix_memalign(&block, inAlignment, inSize) == 0 ? block : nullptr;
}

// The common body of every operator new: the chosen allocation fails as if the heap were
// exhausted; otherwise the usual new-handler loop.
void* Allocate(std::size_t inSize, std::size_t inAlignment) {
    // Asked once, before the loop, so retries after a new-handler take no further number, and the
    // chosen failure throws without calling the handler.
    if (MustFail()) {
        throw std::bad_alloc();
    }
    for (;;) {
        if (void* block = TryAllocate(inSize, inAlignment)) {
            liveBlocks.fetch_add(1, std::memory_order_relaxed);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* AllocateNothrow(std::size_t inSize, std::size_t inAlignment) noexcept {
    try {
        return Allocate(inSize, inAlignment);
    } catch (...) {
        return nullptr;
    }
}

void Release(void* inBlock) noexcept {
    // Deleting null is legal and was never counted, so it must not lower the count.
    if (inBlock != nullptr) {
        liveBlocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(inBlock);
    }
}

} // namespace

std::int64_t LiveBlocks() noexcept {
    return liveBlocks.load(std::memory_order_relaxed);
}

bool IsInEffect() {
    // Direct calls of the operator, which the compiler may not elide as it may a new-expression.
    const std::int64_t before = LiveBlocks();
    // The probe is numbered like any other allocation, so call this while disarmed. With 5 live
    // blocks the count must read 6 here and 5 after the delete; another thread allocating
    // meanwhile would upset the result.
    void* probe = ::operator new(16);
    const bool counted = LiveBlocks() == before + 1;
    ::operator delete(probe);
    return counted && LiveBlocks() == before;
}

// With inFailAt 3, the third armed allocation throws. The live count and the armed flag stay
// untouched.
void BeginPass(std::uint64_t inFailAt) noexcept {
    numbered.store(0, std::memory_order_relaxed);
    failAt.store(inFailAt, std::memory_order_relaxed);
    fired.store(false, std::memory_order_relaxed);
}

std::uint64_t Numbered() noexcept {
    return numbered.load(std::memory_order_relaxed);
}

bool Fired() noexcept {
    return fired.load(std::memory_order_relaxed);
}

// exchange returns the old flag for the destructor to put back, so scopes nest: a Disarmed inside
// an Armed ends with the allocator armed again. They must end in reverse order of creation.
Armed::Armed() noexcept : previous(armed.exchange(true)) {}
Armed::~Armed() {
    armed.store(previous);
}

Disarmed::Disarmed() noexcept : previous(armed.exchange(false)) {}
Disarmed::~Disarmed() {
    armed.store(previous);
}

} // namespace failingallocator

using failingallocator::Allocate;
using failingallocator::AllocateNothrow;
using failingallocator::Release;

namespace {
constexpr std::size_t kDefault = alignof(std::max_align_t);
std::size_t Value(std::align_val_t inAlignment) {
    return static_cast<std::size_t>(inAlignment);
}
} // namespace

void* operator new(std::size_t inSize) {
    return Allocate(inSize, kDefault);
}
void* operator new[](std::size_t inSize) {
    return Allocate(inSize, kDefault);
}
void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept {
    return AllocateNothrow(inSize, kDefault);
}
void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept {
    return AllocateNothrow(inSize, kDefault);
}
void* operator new(std::size_t inSize, std::align_val_t inAlignment) {
    return Allocate(inSize, Value(inAlignment));
}
void* operator new[](std::size_t inSize, std::align_val_t inAlignment) {
    return Allocate(inSize, Value(inAlignment));
}
void* operator new(std::size_t inSize, std::align_val_t inAlignment,
                   const std::nothrow_t&) noexcept {
    return AllocateNothrow(inSize, Value(inAlignment));
}
void* operator new[](std::size_t inSize, std::align_val_t inAlignment,
                     const std::nothrow_t&) noexcept {
    return AllocateNothrow(inSize, Value(inAlignment));
}

void operator delete(void* inBlock) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock) noexcept {
    Release(inBlock);
}
// The size and alignment arguments go unused, since free needs neither.
void operator delete(void* inBlock, std::size_t) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock, std::size_t) noexcept {
    Release(inBlock);
}
void operator delete(void* inBlock, const std::nothrow_t&) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock, const std::nothrow_t&) noexcept {
    Release(inBlock);
}
void operator delete(void* inBlock, std::align_val_t) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock, std::align_val_t) noexcept {
    Release(inBlock);
}
void operator delete(void* inBlock, std::size_t, std::align_val_t) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock, std::size_t, std::align_val_t) noexcept {
    Release(inBlock);
}
void operator delete(void* inBlock, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(inBlock);
}
void operator delete[](void* inBlock, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(inBlock);
}

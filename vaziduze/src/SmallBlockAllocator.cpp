#include "vaziduze/SmallBlockAllocator.h"

#include "SingleThreaded.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// A build may choose (VAZIDUZE_POOL_BLOCKS=0); sanitizer builds go to the global heap, so that
// the sanitizer sees every block.
#if !defined(VAZIDUZE_POOL_BLOCKS)
#if defined(__SANITIZE_ADDRESS__)
#define VAZIDUZE_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VAZIDUZE_POOL_BLOCKS 0
#endif
#endif
#endif
#if !defined(VAZIDUZE_POOL_BLOCKS)
#define VAZIDUZE_POOL_BLOCKS 1
#endif

namespace vaziduze {
namespace utility {

namespace {

std::atomic<std::uint64_t> allocationCount{0};

// While the process has a single thread, no other thread can touch the pool or the counter: the
// lock and the atomic read-modify-write of the counter are left out (at the end of a run the
// blocks are released cold, one after another, and each such instruction would wait for them).
using detail::SingleThreaded;

void CountAllocation() noexcept {
    if (SingleThreaded()) {
        allocationCount.store(allocationCount.load(std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
    } else {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
}

#if VAZIDUZE_POOL_BLOCKS

// Strings are small, many and short-lived or kept by the hundred thousand (names, paths, logs of
// a run), so blocks of up to kLargestPooled bytes come from a pool: one class for every multiple
// of kGranule bytes, each with a list of freed blocks, carved from large chunks that stay with
// the pool. A block costs no header and no search; a freed one is reused by the next block of
// its class. Larger blocks go to the global heap.
constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;
// The start of each chunk links it to the previous one, so every chunk stays reachable.
constexpr std::size_t kChunkHeader = 16;

struct FreeBlock {
    FreeBlock* next;
};

// Guards the pool for the few instructions of taking or returning a block: cheaper than a
// mutex when no other thread holds it, and it yields the processor while another does.
class SpinLock {
public:
    void lock() noexcept {
        while (locked.exchange(true, std::memory_order_acquire)) {
            while (locked.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() noexcept { locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked{false};
};

class Pool {
public:
    static std::size_t ClassOf(std::size_t inBytes) noexcept {
        return inBytes == 0 ? 1 : (inBytes + kGranule - 1) / kGranule;
    }

    void* Allocate(std::size_t inClass) {
        if (SingleThreaded()) {
            return Take(inClass);
        }
        std::lock_guard<SpinLock> guard(lock);
        return Take(inClass);
    }

    void Dispose(void* inBlock, std::size_t inClass) noexcept {
        if (SingleThreaded()) {
            Give(inBlock, inClass);
            return;
        }
        std::lock_guard<SpinLock> guard(lock);
        Give(inBlock, inClass);
    }

private:
    void* Take(std::size_t inClass) {
        if (FreeBlock* block = freeLists[inClass]) {
            freeLists[inClass] = block->next;
            return block;
        }
        const std::size_t bytes = inClass * kGranule;
        // A block whose size is a multiple of 16 may hold a type aligned to 16: it starts on a
        // multiple of 16, as the global heap's blocks do. Smaller alignments need 8 at most.
        std::size_t skip = (bytes % 16 == 0)
                               ? (16 - static_cast<std::size_t>(chunkNext - chunkStart) % 16) % 16
                               : 0;
        if (chunkNext == nullptr || static_cast<std::size_t>(chunkEnd - chunkNext) < skip + bytes) {
            NewChunk();
            skip = 0;
        }
        char* block = chunkNext + skip;
        chunkNext = block + bytes;
        return block;
    }

    void Give(void* inBlock, std::size_t inClass) noexcept {
        auto* block = static_cast<FreeBlock*>(inBlock);
        block->next = freeLists[inClass];
        freeLists[inClass] = block;
    }

    // A chunk's pages are all about to be used, and a run of a hundred thousand tests fills
    // dozens of chunks: where the system can, they are mapped with every page present at once,
    // which costs far less than taking a page fault on each of them.
    static void* NewChunkMemory() {
#if defined(__linux__)
        void* memory = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return memory;
#else
        return ::operator new(kChunkBytes);
#endif
    }

    void NewChunk() {
        char* chunk = static_cast<char*>(NewChunkMemory());
        *reinterpret_cast<char**>(chunk) = chunkStart;
        chunkStart = chunk;
        chunkNext = chunk + kChunkHeader;
        chunkEnd = chunk + kChunkBytes;
    }

    SpinLock lock;
    FreeBlock* freeLists[kLargestPooled / kGranule + 1] = {};
    char* chunkStart = nullptr; // the newest chunk; each chunk links to the one before it
    char* chunkNext = nullptr;
    char* chunkEnd = nullptr;
};

// Never destroyed: strings in static objects of any library may be released after every
// static destructor of this one has run.
Pool& ThePool() {
    static Pool* pool = new Pool();
    return *pool;
}

#endif

} // namespace

void* SmallBlockAllocator::Allocate(std::size_t inBytes) {
#if VAZIDUZE_POOL_BLOCKS
    void* block = inBytes <= kLargestPooled ? ThePool().Allocate(Pool::ClassOf(inBytes))
                                            : ::operator new(inBytes);
#else
    void* block = ::operator new(inBytes);
#endif
    CountAllocation();
    return block;
}

void SmallBlockAllocator::Dispose(void* inBlock, std::size_t inBytes) noexcept {
#if VAZIDUZE_POOL_BLOCKS
    if (inBytes <= kLargestPooled) {
        ThePool().Dispose(inBlock, Pool::ClassOf(inBytes));
        return;
    }
#endif
#if defined(__cpp_sized_deallocation)
    ::operator delete(inBlock, inBytes);
#else
    // Compilers that leave sized deallocation off by default (clang before 19) have only this.
    static_cast<void>(inBytes);
    ::operator delete(inBlock);
#endif
}

std::uint64_t SmallBlockAllocator::AllocationCount() noexcept {
    return allocationCount.load(std::memory_order_relaxed);
}

} // namespace utility
} // namespace vaziduze

/*
 * Checks the allocator behind the library's strings: its allocation counter, the alignment and
 * separation of its blocks, and the size check in STLAllocator. A block is given back with the
 * same byte count it was requested with. The counter is shared by the whole process, so tests
 * compare it with an earlier reading.
 */
#include <vaziduze/STLAllocator.h>
#include <vaziduze/SmallBlockAllocator.h>
#include <vaziduze/Strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

using vaziduze::utility::SmallBlockAllocator;

TEST(SmallBlockAllocator, CountsEveryBlockItHandsOut) {
    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    void* first = SmallBlockAllocator::Allocate(16);
    void* second = SmallBlockAllocator::Allocate(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before + 2);
    SmallBlockAllocator::Dispose(first, 16);
    SmallBlockAllocator::Dispose(second, 1);
    // Disposing does not lower the count: it tells blocks ever handed out, not blocks in use.
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before + 2);
}

TEST(SmallBlockAllocator, HoldsTheBuffersOfTheCoreLibraryStrings) {
    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    // A hundred characters are meant to need a separate buffer, one for each string.
    const vaziduze::UTF16String wide(100, u'w');
    const vaziduze::UTF8String narrow(100, 'n');
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before + 2);
}

// Enough blocks of mixed sizes to fill several of the pool's chunks: each is aligned for what
// its size can hold, and none overlaps another (each keeps the pattern written into it).
TEST(SmallBlockAllocator, BlocksAcrossManyChunksAreAlignedAndDisjoint) {
    const std::size_t sizes[] = {1, 8, 16, 24, 40, 100, 256, 512, 513};
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    std::size_t total = 0;
    for (std::size_t index = 0; total < std::size_t{12} * 1024 * 1024; ++index) {
        const std::size_t bytes = sizes[index % (sizeof sizes / sizeof sizes[0])];
        auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(bytes));
        // 16 and 256 ask for 16, 24 and 100 for 8, and 1 for no alignment.
        const std::uintptr_t alignment = bytes % 16 == 0 ? 16 : (bytes >= 8 ? 8 : 1);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0U) << bytes;
        std::memset(block, static_cast<int>(index & 0xff), bytes);
        blocks.emplace_back(block, bytes);
        total += bytes;
    }
    // Checked only after all blocks are written, so a later block that overlaps an earlier one has
    // already spoiled its first or last byte.
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const auto& [block, bytes] = blocks[index];
        ASSERT_EQ(block[0], index & 0xff) << index;
        ASSERT_EQ(block[bytes - 1], index & 0xff) << index;
    }
    for (const auto& [block, bytes] : blocks) {
        SmallBlockAllocator::Dispose(block, bytes);
    }
}

TEST(STLAllocator, RefusesACountWhoseSizeOverflows) {
    vaziduze::STLAllocator<char16_t> allocator;
    // Half the maximum plus one, times two bytes, wraps round to 0; unchecked, the huge request
    // would pass as an empty one.
    EXPECT_THROW(allocator.allocate(std::numeric_limits<std::size_t>::max() / 2 + 1),
                 std::bad_array_new_length);
}

} // namespace

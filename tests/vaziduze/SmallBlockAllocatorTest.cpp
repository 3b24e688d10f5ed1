#include <vaziduze/STLAllocator.h>
#include <vaziduze/SmallBlockAllocator.h>
#include <vaziduze/Strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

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
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before + 2);
}

TEST(SmallBlockAllocator, HoldsTheBuffersOfTheCoreLibraryStrings) {
    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    const vaziduze::UTF16String wide(100, u'w');
    const vaziduze::UTF8String narrow(100, 'n');
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before + 2);
}

TEST(STLAllocator, RefusesACountWhoseSizeOverflows) {
    vaziduze::STLAllocator<char16_t> allocator;
    EXPECT_THROW(allocator.allocate(std::numeric_limits<std::size_t>::max() / 2 + 1),
                 std::bad_array_new_length);
}

} // namespace

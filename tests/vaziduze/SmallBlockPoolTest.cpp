// The pool behind the core library's strings: blocks are distinct, keep the alignment of the
// global heap for sizes that may hold such types, are reused once freed, and blocks above the
// pooled sizes still work.

#include <vaziduze/SmallBlockAllocator.h>
#include <vaziduze/Strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using vaziduze::utility::SmallBlockAllocator;

TEST(SmallBlockPool, HandsOutDistinctWritableBlocksOfEverySize) {
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::set<void*> seen;
    // Steps of seven from 1 end exactly at 1100 (1 + 157 * 7) and mix odd and even sizes.
    for (std::size_t bytes = 1; bytes <= 1100; bytes += 7) {
        void* block = SmallBlockAllocator::Allocate(bytes);
        std::memset(block, static_cast<int>(bytes & 0xFF), bytes);
        // No block has been released yet, so an address seen before would mean that one block was
        // handed out twice.
        EXPECT_TRUE(seen.insert(block).second) << bytes;
        blocks.emplace_back(block, bytes);
    }
    for (const auto& [block, bytes] : blocks) {
        const auto* first = static_cast<const unsigned char*>(block);
        EXPECT_EQ(first[0], bytes & 0xFF) << bytes;
        EXPECT_EQ(first[bytes - 1], bytes & 0xFF) << bytes;
        SmallBlockAllocator::Dispose(block, bytes);
    }
}

TEST(SmallBlockPool, AlignsBlocksWhoseSizeIsAMultipleOfSixteenToSixteen) {
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (std::size_t round = 0; round < 64; ++round) {
        // The order matters: laid end to end, the first four blocks take 8 + 24 + 16 + 40 = 88
        // bytes, and the 48-byte block after them would miss a multiple of 16.
        for (const std::size_t bytes : {8u, 24u, 16u, 40u, 48u, 56u, 256u, 512u}) {
            void* block = SmallBlockAllocator::Allocate(bytes);
            const std::size_t alignment = bytes % 16 == 0 ? 16 : 8;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << bytes;
            blocks.emplace_back(block, bytes);
        }
    }
    for (const auto& [block, bytes] : blocks) {
        SmallBlockAllocator::Dispose(block, bytes);
    }
}

TEST(SmallBlockPool, ReusesAFreedBlockForTheNextOfItsSize) {
    void* first = SmallBlockAllocator::Allocate(40);
    SmallBlockAllocator::Dispose(first, 40);
    // Nothing else of this size is requested since the release, so the freed block is the one
    // expected back.
    void* second = SmallBlockAllocator::Allocate(40);
    SmallBlockAllocator::Dispose(second, 40);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(first, second); // sanitizer builds use the global heap, which may not reuse
#endif
}

// While a process has one thread the pool takes no lock; blocks taken then are released by a
// second thread, which takes its own, and the first thread's blocks stay intact.
TEST(SmallBlockPool, BlocksTakenBeforeASecondThreadStaySoundOnBothThreads) {
    constexpr std::size_t kBytes = 40;
    std::vector<unsigned char*> kept;
    std::vector<unsigned char*> handedOver;
    for (int index = 0; index < 128; ++index) {
        auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(kBytes));
        // Blocks go by turns to the two groups, 64 each, with a different pattern for each group.
        // A write past the end of a handed-over block is thus likely to hit a kept one and show in
        // its pattern.
        std::memset(block, index % 2 == 0 ? 0x5A : 0xA5, kBytes);
        (index % 2 == 0 ? kept : handedOver).push_back(block);
    }
    std::vector<unsigned char*> taken;
    // The lambda uses the vectors by reference; the join at the end of the statement finishes the
    // thread before they are read.
    std::thread([&] {
        for (unsigned char* block : handedOver) {
            SmallBlockAllocator::Dispose(block, kBytes);
        }
        // Twice as many as the 64 just released, so the thread cannot live on those blocks alone.
        for (int index = 0; index < 128; ++index) {
            auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(kBytes));
            std::memset(block, 0xC3, kBytes);
            taken.push_back(block);
        }
    }).join();
    const std::set<unsigned char*> keptSet(kept.begin(), kept.end());
    for (unsigned char* block : taken) {
        // A kept block is still in use, so it must not turn up among those the second thread
        // received.
        EXPECT_EQ(keptSet.count(block), 0u);
        EXPECT_EQ(block[0], 0xC3);
        EXPECT_EQ(block[kBytes - 1], 0xC3);
        // Released by the first thread although the second took it, and that one has already
        // ended.
        SmallBlockAllocator::Dispose(block, kBytes);
    }
    for (unsigned char* block : kept) {
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[kBytes - 1], 0x5A);
        SmallBlockAllocator::Dispose(block, kBytes);
    }
}

TEST(SmallBlockPool, ServesStringsOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        // The number is captured by value, since the loop goes on changing its variable while the
        // thread runs.
        threads.emplace_back([thread] {
            std::vector<vaziduze::UTF16String> texts;
            for (int index = 0; index < 3000; ++index) {
                // Lengths run from 0 to 299 and the letter marks the thread, so a foreign letter
                // found later means that two threads shared a buffer.
                texts.emplace_back(static_cast<std::size_t>(index % 300), char16_t(u'a' + thread));
                if (index % 3 == 0) {
                    // Frees buffers in between, so releases mix with new requests. The position
                    // stays in range: at index 6 seven texts were added and two erased, which
                    // leaves five, and position 1 goes.
                    texts.erase(texts.begin() + index / 6);
                }
            }
            for (const vaziduze::UTF16String& text : texts) {
                for (const char16_t unit : text) {
                    // A failure leaves only this thread's lambda; the other threads run on and are
                    // still joined.
                    ASSERT_EQ(unit, char16_t(u'a' + thread));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace

/*
 * Checks the seeded generator, the sibling orders it gives and its draws below a bound. A
 * SiblingShuffle moves on with each draw, so a result depends on the seed and on the calls made
 * before it.
 */
#include "SiblingShuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using quorunittesting::SiblingShuffle;

// The generator is SplitMix64: its published first outputs from the seed 0.
TEST(SiblingShuffle, DrawsSplitMix64) {
    SiblingShuffle shuffle(0);
    EXPECT_EQ(shuffle.Next(), 0xe220a8397b1dcdafull);
    EXPECT_EQ(shuffle.Next(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(shuffle.Next(), 0x06c45d188009454full);
}

// The orders are a fixed function of the seed, the same on every platform, and each one is a
// permutation.
TEST(SiblingShuffle, OrdersAreFixedPermutationsOfTheSeed) {
    SiblingShuffle shuffle(42);
    EXPECT_EQ(shuffle.Order(0), std::vector<std::size_t>{});
    EXPECT_EQ(shuffle.Order(1), std::vector<std::size_t>{0});
    const std::vector<std::size_t> five = shuffle.Order(5);
    const std::vector<std::size_t> eight = shuffle.Order(8);
    SiblingShuffle again(42);
    // The results are dropped, but the calls are repeated so that both objects have the same
    // history before the orders of 5 and 8 are compared.
    again.Order(0);
    again.Order(1);
    EXPECT_EQ(again.Order(5), five);
    EXPECT_EQ(again.Order(8), eight);
    for (const std::vector<std::size_t>& order : {five, eight}) {
        std::vector<std::size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::size_t> identity(order.size());
        std::iota(identity.begin(), identity.end(), std::size_t{0});
        // Sorting to 0, 1, 2 and so on proves that each index occurs exactly once.
        EXPECT_EQ(sorted, identity);
    }
    EXPECT_NE(eight, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SiblingShuffle, DrawsBelowABoundWithoutBias) {
    SiblingShuffle shuffle(7);
    std::vector<int> counts(3);
    for (int draw = 0; draw < 30000; ++draw) {
        const std::uint64_t value = shuffle.Below(3);
        ASSERT_LT(value, 3u);
        ++counts[static_cast<std::size_t>(value)];
    }
    for (const int count : counts) {
        // 30000 draws over three values give 10000 each on average, with a standard deviation of
        // about 82, so 500 is a wide margin. The fixed seed makes the counts repeatable.
        EXPECT_NEAR(count, 10000, 500);
    }
    EXPECT_LT(shuffle.Below(UINT64_MAX), UINT64_MAX);
}

} // namespace

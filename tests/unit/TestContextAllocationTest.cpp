/*
 * Checks that IncludesTest takes no block from the small-block allocator, by reading the
 * allocator's counter before and after many questions. A second test makes sure that the counter
 * reacts to a context storing a path.
 */
#include "Utf16.h"

#include "quorunittesting/TestContext.h"

#include <vaziduze/SmallBlockAllocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using quorunittesting::TestContext;
using testsupport::U;
using vaziduze::UTF16String;
using vaziduze::utility::SmallBlockAllocator;

TEST(TestContextIncludesTest, AllocatesNothingHoweverOftenItIsAsked) {
    TestContext context;
    context.Specify(U("Math"));
    context.Specify(U("Strings.Cat"));
    context.Specify(U(""));
    // Mixes matches and misses, other letter case, an empty path and long ones. They are built
    // before the counter is read, so their own allocations do not count.
    const std::vector<UTF16String> paths = {U("root.Math.Add"),
                                            U("ROOT.STRINGS.CAT"),
                                            U("root"),
                                            U(""),
                                            U("other.Math"),
                                            UTF16String(500, u'r'),
                                            U("root.Strings.Cat.With.A.Much.Longer.Name")};

    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    int included = 0;
    for (int round = 0; round < 2000; ++round) {
        for (const UTF16String& path : paths) {
            included += context.IncludesTest(path) ? 1 : 0;
        }
    }
    EXPECT_EQ(SmallBlockAllocator::AllocationCount(), before);
    // Three of the seven paths match in each round: the Add path, the upper-case Cat path and the
    // longer one beginning with "root.Strings.Cat". The empty selection is stored as "root.",
    // which plain "root" is too short to match.
    EXPECT_EQ(included, 2000 * 3);
}

TEST(TestContextIncludesTest, TheAllocationCounterSeesAPathBeingCopied) {
    // The check above would prove nothing if copying a path went unnoticed.
    TestContext context;
    const UTF16String path(64, u'x');
    const std::uint64_t before = SmallBlockAllocator::AllocationCount();
    context.AddPassedTest(path);
    EXPECT_GT(SmallBlockAllocator::AllocationCount(), before);
}

} // namespace

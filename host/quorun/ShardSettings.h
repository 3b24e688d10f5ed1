#pragma once

#include <cstdint>

namespace quorun {

// Which part of the selected test cases this process runs, from the environment a distributed
// test engine sets: TEST_TOTAL_SHARDS shards, of which this is number TEST_SHARD_INDEX
// (counted from 0). Shard i runs the selected cases whose position in the run, counted from 0
// in the order of the tree, leaves the remainder i when divided by the number of shards: the
// shards are disjoint, together they run exactly the unsharded selection, and the same tree
// and selection always give the same shard.
class ShardSettings {
public:
    // One shard that takes every case.
    ShardSettings() = default;
    // Throws UsageError unless inIndex < inTotal.
    ShardSettings(std::uint32_t inTotal, std::uint32_t inIndex);

    // Reads TEST_TOTAL_SHARDS and TEST_SHARD_INDEX (both or neither; unset or empty: no
    // sharding) and, when TEST_SHARD_STATUS_FILE is set, touches that file to tell the engine
    // that sharding is understood. Throws UsageError for a value that is not a number, an index
    // outside the shards, or a status file that cannot be written.
    static ShardSettings FromEnvironment();

    bool Takes(std::uint64_t inPosition) const noexcept { return inPosition % total == index; }
    std::uint32_t Total() const noexcept { return total; }
    std::uint32_t Index() const noexcept { return index; }

private:
    std::uint32_t total = 1;
    std::uint32_t index = 0;
};

} // namespace quorun

#pragma once

#include "Environment.h"

#include <cstdint>
#include <string>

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
    // Throws EnvironmentError unless inIndex < inTotal.
    ShardSettings(std::uint32_t inTotal, std::uint32_t inIndex);

    // Reads TEST_TOTAL_SHARDS and TEST_SHARD_INDEX (both or neither; unset or empty: no
    // sharding). Throws EnvironmentError for a value that is not a number or an index outside
    // the shards.
    static ShardSettings FromEnvironment(const Environment& inEnvironment);
    // TEST_SHARD_STATUS_FILE: the file to touch, telling the engine that sharding is
    // understood; empty when it is unset.
    static std::string StatusFile(const Environment& inEnvironment);
    // Creates the status file (its content stays); throws EnvironmentError when it cannot.
    static void TouchStatusFile(const std::string& inPath);

    bool Takes(std::uint64_t inPosition) const noexcept { return inPosition % total == index; }
    std::uint32_t Total() const noexcept { return total; }
    std::uint32_t Index() const noexcept { return index; }

private:
    std::uint32_t total = 1;
    std::uint32_t index = 0;
};

} // namespace quorun

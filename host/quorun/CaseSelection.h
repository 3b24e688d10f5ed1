#pragma once

#include "ShardSettings.h"

#include <quorunittesting/TestFilter.h>

#include <cstdint>

namespace quorun {

// quorun's filter for runs, applied after the library's prefix selection: optionally exactly
// one qualified path (every case with that path, and nothing that only begins with it), then
// this process's shard. It counts the cases selected before sharding, so that an empty shard
// of a non-empty selection can be told from a run that selected nothing.
class CaseSelection : public quorunittesting::TestFilter {
public:
    explicit CaseSelection(ShardSettings inShards) : shards(inShards) {}

    // Starts a run of the prefix selection alone.
    void BeginRun() noexcept;
    // Starts a run of exactly the cases whose qualified path is inQualifiedPath.
    void BeginExactRun(const vaziduze::UTF16String& inQualifiedPath);

    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override;

    // The cases of the current or last run selected before sharding.
    std::uint64_t SelectedCount() const noexcept { return selected; }

private:
    ShardSettings shards;
    bool exact = false;
    vaziduze::UTF16String exactPath;
    std::uint64_t selected = 0;
};

} // namespace quorun

#pragma once

#include "CasePattern.h"
#include "ShardSettings.h"

#include <quorunittesting/TestFilter.h>

#include <cstdint>
#include <vector>

namespace quorun {

// quorun's filter for runs, applied after the library's prefix selection: optionally exactly
// one qualified path (every case with that path, and nothing that only begins with it), the
// session's case pattern (--filter), then this process's shard. It counts the cases selected
// before sharding, so that an empty shard of a non-empty selection can be told from a run that
// selected nothing; their positions, counted from 0 in tree order, also let a run be taken in
// parts (from a position on, one case alone) when a case is tried again.
class CaseSelection : public quorunittesting::TestFilter {
public:
    explicit CaseSelection(ShardSettings inShards) : shards(inShards) {}

    // The pattern every case must match (not owned; null, the default: none).
    void SetPattern(const CasePattern* inPattern) noexcept { pattern = inPattern; }
    const CasePattern* Pattern() const noexcept { return pattern; }

    // Starts a run of the prefix selection alone.
    void BeginRun() noexcept;
    // Starts a run of exactly the cases whose qualified path is inQualifiedPath.
    void BeginExactRun(const vaziduze::UTF16String& inQualifiedPath);
    // Starts another pass of the same run, taking the cases from inPosition on.
    void BeginPassFrom(std::uint64_t inPosition) noexcept;
    // Starts another pass of the same run that takes the case at inPosition alone.
    void BeginPassOf(std::uint64_t inPosition) noexcept;
    // While on, the positions of the cases taken in a pass are kept (Taken), for a run whose
    // cases are asked about before they run.
    void RecordTaken(bool inOn) noexcept { recording = inOn; }

    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override;

    // The cases of the current or last pass selected before sharding.
    std::uint64_t SelectedCount() const noexcept { return selected; }
    // Of those, with the ones the pattern left out.
    std::uint64_t OfferedCount() const noexcept { return offered; }
    // The position of the case taken last.
    std::uint64_t CurrentPosition() const noexcept { return current; }
    // The positions of the cases taken in this pass, in order, while recording.
    const std::vector<std::uint64_t>& Taken() const noexcept { return taken; }

private:
    void BeginPass() noexcept;

    ShardSettings shards;
    const CasePattern* pattern = nullptr; // not owned
    bool exact = false;
    vaziduze::UTF16String exactPath;
    std::uint64_t offered = 0;
    std::uint64_t selected = 0;
    std::uint64_t current = 0;
    std::uint64_t from = 0;
    bool single = false;
    bool recording = false;
    std::vector<std::uint64_t> taken;
};

} // namespace quorun

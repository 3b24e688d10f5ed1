#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorunittesting {

// An open-addressing index from a test path to the position of its log in a table (bench/
// README.md, row "log table index"). It keeps no path: each slot holds the high half of the
// path's hash, which spares most comparisons of paths, and the position plus one (0: an empty
// slot); the table tells whether the log at a position has a path. Its size is a power of two
// and at least twice the number of positions.
class LogPositionIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static std::uint64_t Hash(std::u16string_view inPath) noexcept;

    bool IsEmpty() const noexcept { return slots.empty(); }
    // Drops every position.
    void Clear() noexcept;
    // Makes room for inPositions positions (all slots empty).
    void Reset(std::size_t inPositions);

    // The position of inPath (hashed to inHash), kNone when it has none; inHasPath(position)
    // tells whether the log at position has inPath.
    template <class HasPath> std::size_t Find(std::uint64_t inHash, HasPath&& inHasPath) const {
        const std::uint64_t entry = slots[SlotOf(inHash, inHasPath)];
        return entry == 0 ? kNone : static_cast<std::size_t>((entry & kPositionMask) - 1);
    }
    // Grows the index when it would hold inPositions at more than half full.
    void MakeRoomFor(std::size_t inPositions) {
        if (inPositions * 2 > slots.size()) {
            Grow();
        }
    }
    // Adds inPosition for a path hashed to inHash that has none yet; MakeRoomFor made room.
    template <class HasPath>
    void Add(std::uint64_t inHash, std::size_t inPosition, HasPath&& inHasPath) {
        slots[SlotOf(inHash, inHasPath)] = SlotEntry(inHash, inPosition);
    }

private:
    static constexpr std::uint64_t kPositionMask = 0xffffffffu;

    static std::uint64_t SlotEntry(std::uint64_t inHash, std::size_t inPosition) noexcept {
        return (inHash & ~kPositionMask) | (static_cast<std::uint64_t>(inPosition) + 1);
    }
    // Where the search for a hash starts: the top bits of the hash, which the slot keeps, so the
    // index grows without a second look at any path.
    std::size_t HomeSlot(std::uint64_t inHash) const noexcept {
        return static_cast<std::size_t>(inHash >> (64 - indexBits));
    }
    // The slot that holds the position of the path, or the empty one where it belongs.
    template <class HasPath> std::size_t SlotOf(std::uint64_t inHash, HasPath& inHasPath) const {
        const std::size_t mask = slots.size() - 1;
        const std::uint64_t tag = inHash & ~kPositionMask;
        for (std::size_t slot = HomeSlot(inHash);; slot = (slot + 1) & mask) {
            const std::uint64_t entry = slots[slot];
            if (entry == 0 || ((entry & ~kPositionMask) == tag &&
                               inHasPath(static_cast<std::size_t>((entry & kPositionMask) - 1)))) {
                return slot;
            }
        }
    }
    // Doubles the index.
    void Grow();

    std::vector<std::uint64_t> slots;
    unsigned indexBits = 0; // slots.size() is 2 to this power
};

} // namespace quorunittesting

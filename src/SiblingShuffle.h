#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorunittesting {

// The order in which a shuffled listing or run visits the children of each suite: a function of
// the seed alone, the same on every platform. The traversal's generator is SplitMix64 started
// from the seed; each suite the traversal enters, in the order it enters them, draws the
// permutation of its children with Fisher-Yates (for i from n - 1 down to 1, swap i with a j
// drawn uniformly from 0 to i: the next number below 2^64 - ((2^64 - (i + 1)) mod (i + 1)),
// taken mod i + 1).
class SiblingShuffle {
public:
    explicit SiblingShuffle(std::uint64_t inSeed) noexcept : state(inSeed) {}

    // The next SplitMix64 number.
    std::uint64_t Next() noexcept;
    // A number from 0 to inBound - 1, each equally likely; inBound > 0.
    std::uint64_t Below(std::uint64_t inBound) noexcept;
    // The visiting order of inCount children: a permutation of 0 to inCount - 1.
    std::vector<std::size_t> Order(std::size_t inCount);

    // The shuffle of the traversal in progress on this thread; null when it keeps the order.
    static SiblingShuffle* Current() noexcept;

    // Makes a shuffle the calling thread's current one while it lives (inShuffle null: none).
    class Scope {
    public:
        explicit Scope(SiblingShuffle* inShuffle) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SiblingShuffle* previous;
    };

private:
    std::uint64_t state;
};

} // namespace quorunittesting

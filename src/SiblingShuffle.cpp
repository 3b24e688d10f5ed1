/*
 * Turns a seed into visiting orders. Order draws its swaps from Below, which draws from Next, and
 * every draw advances the same state, so an order depends on all the draws before it. Scope sets
 * the thread's current shuffle and puts the previous one back, so scopes must end in reverse
 * order.
 */
#include "SiblingShuffle.h"

#include <numeric>

namespace quorunittesting {

namespace {

thread_local SiblingShuffle* current = nullptr;

} // namespace

std::uint64_t SiblingShuffle::Next() noexcept {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebull;
    return mixed ^ (mixed >> 31);
}

// Unsigned wraparound makes the threshold 2^64 mod inBound: for 3 it is 1, so only a drawn 0 is
// repeated.
std::uint64_t SiblingShuffle::Below(std::uint64_t inBound) noexcept {
    // Numbers below the threshold would make the low results likelier; they are drawn again.
    const std::uint64_t threshold = (0 - inBound) % inBound;
    for (;;) {
        const std::uint64_t drawn = Next();
        if (drawn >= threshold) {
            return drawn % inBound;
        }
    }
}

std::vector<std::size_t> SiblingShuffle::Order(std::size_t inCount) {
    std::vector<std::size_t> order(inCount);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Counts of 0 and 1 draw nothing and leave the state unmoved.
    for (std::size_t index = inCount; index > 1; --index) {
        const auto other = static_cast<std::size_t>(Below(index));
        std::swap(order[index - 1], order[other]);
    }
    return order;
}

SiblingShuffle* SiblingShuffle::Current() noexcept {
    return current;
}

SiblingShuffle::Scope::Scope(SiblingShuffle* inShuffle) noexcept : previous(current) {
    current = inShuffle;
}

SiblingShuffle::Scope::~Scope() {
    current = previous;
}

} // namespace quorunittesting

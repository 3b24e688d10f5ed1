/*
 * Hashes paths and manages the slots of an open-addressing table with linear probing. Since each
 * slot keeps the upper half of its hash, the table can double and place its entries again from the
 * slots alone. A cleared index has no slots and must get some before the next lookup.
 */
#include "LogPositionIndex.h"

#include <cstring>
#include <stdexcept>

namespace quorunittesting {

namespace {
constexpr unsigned kFirstIndexBits = 6;
// A slot keeps just 32 bits of the hash, so a home slot cannot be picked by more.
constexpr unsigned kMostIndexBits = 32;
} // namespace

std::uint64_t LogPositionIndex::Hash(std::u16string_view inPath) noexcept {
    // Four units at a time, each step multiplied and rotated, then the final mix of
    // MurmurHash3, so that paths that differ only in their last digits spread over the index.
    std::uint64_t hash = 0x9e3779b97f4a7c15u ^ inPath.size();
    const char16_t* units = inPath.data();
    std::size_t count = inPath.size();
    for (; count >= 4; units += 4, count -= 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, units, sizeof chunk);
        hash = (hash ^ chunk) * 0x9e3779b97f4a7c15u;
        hash = (hash << 27) | (hash >> 37);
    }
    for (; count != 0; ++units, --count) {
        hash = ((hash ^ *units) * 0x9e3779b97f4a7c15u);
        hash = (hash << 27) | (hash >> 37);
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53u;
    hash ^= hash >> 33;
    return hash;
}

void LogPositionIndex::Clear() noexcept {
    slots.clear();
    indexBits = 0;
}

void LogPositionIndex::Reset(std::size_t inPositions) {
    unsigned bits = kFirstIndexBits;
    // For 40 positions 82 slots are wanted, so bits goes from 6 to 7, giving 128.
    while ((std::size_t{1} << bits) < (inPositions + 1) * 2) {
        ++bits;
    }
    if (bits > kMostIndexBits) {
        throw std::length_error("too many test logs");
    }
    // Allocated before any member changes, so a failed allocation leaves the index as it was.
    std::vector<std::uint64_t> index(std::size_t{1} << bits, 0);
    std::swap(slots, index);
    indexBits = bits;
}

void LogPositionIndex::Grow() {
    const unsigned bits = indexBits + 1;
    if (bits > kMostIndexBits) {
        throw std::length_error("too many test logs");
    }
    std::vector<std::uint64_t> grown(std::size_t{1} << bits, 0);
    std::swap(slots, grown);
    indexBits = bits;
    const std::size_t mask = slots.size() - 1;
    for (const std::uint64_t entry : grown) {
        if (entry != 0) {
            std::size_t slot = HomeSlot(entry);
            // The entries are already distinct, so the first empty slot will do and no path is
            // compared.
            while (slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = entry;
        }
    }
}

} // namespace quorunittesting

#include "TestLogTable.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace quorunittesting {

namespace {
constexpr unsigned kFirstIndexBits = 6;
}

TestLogTable::TestLogTable() = default;

TestLogTable::~TestLogTable() = default;

std::uint64_t TestLogTable::Hash(std::u16string_view inPath) noexcept {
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

int TestLogTable::Order(std::u16string_view inLeft, std::u16string_view inRight) noexcept {
    // Any strict order serves, as long as it is the same for every path: the order of the bytes
    // lets memcmp compare many units at once.
    const std::size_t common = inLeft.size() < inRight.size() ? inLeft.size() : inRight.size();
    const int order = common == 0 ? 0 : std::memcmp(inLeft.data(), inRight.data(), common * 2);
    if (order != 0 || inLeft.size() == inRight.size()) {
        return order;
    }
    return inLeft.size() < inRight.size() ? -1 : 1;
}

std::uint64_t TestLogTable::SlotEntry(std::uint64_t inHash, std::size_t inPosition) noexcept {
    return (inHash & ~kPositionMask) | (static_cast<std::uint64_t>(inPosition) + 1);
}

std::size_t TestLogTable::HomeSlot(std::uint64_t inHash) const noexcept {
    // The top bits of the hash, which the slot keeps: the index grows without a second look at
    // any path.
    return static_cast<std::size_t>(inHash >> (64 - indexBits));
}

std::size_t TestLogTable::SlotOf(std::u16string_view inPath, std::uint64_t inHash) const noexcept {
    const std::size_t mask = slots.size() - 1;
    const std::uint64_t tag = inHash & ~kPositionMask;
    for (std::size_t slot = HomeSlot(inHash);; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots[slot];
        if (entry == 0 || ((entry & ~kPositionMask) == tag &&
                           logs[(entry & kPositionMask) - 1].HasPath(inPath))) {
            return slot;
        }
    }
}

void TestLogTable::Grow() {
    const unsigned bits = indexBits + 1;
    if (bits > 32) {
        throw std::length_error("too many test logs");
    }
    std::vector<std::uint64_t> grown(std::size_t{1} << bits, 0);
    std::swap(slots, grown);
    indexBits = bits;
    const std::size_t mask = slots.size() - 1;
    for (const std::uint64_t entry : grown) {
        if (entry != 0) {
            std::size_t slot = HomeSlot(entry);
            while (slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = entry;
        }
    }
}

TestLog& TestLogTable::LogFor(const UTF16String& inTestPath) {
    const std::u16string_view path(inTestPath.data(), inTestPath.size());
    if (slots.empty()) {
        // While the paths come in ascending order, as a run over a sorted tree gives them, a
        // new path can only repeat the last one, and the index is not needed.
        const int order = logs.empty() ? 1 : Order(path, lastPath);
        if (order == 0) {
            logs.back().Renew(path);
            return logs.back();
        }
        if (order > 0) {
            logs.emplace_back(path);
            try {
                lastPath.assign(inTestPath); // reuses its block: paths are about as long
            } catch (...) {
                logs.pop_back(); // the table stays as it was
                throw;
            }
            return logs.back();
        }
        IndexAll();
    }
    const std::uint64_t hash = Hash(path);
    const std::uint64_t entry = slots[SlotOf(path, hash)];
    if (entry != 0) {
        TestLog& log = logs[(entry & kPositionMask) - 1];
        log.Renew(path);
        return log;
    }
    if ((logs.size() + 1) * 2 > slots.size()) {
        Grow();
    }
    logs.emplace_back(path);
    slots[SlotOf(path, hash)] = SlotEntry(hash, logs.size() - 1);
    return logs.back();
}

void TestLogTable::IndexAll() {
    unsigned bits = kFirstIndexBits;
    while ((std::size_t{1} << bits) < (logs.size() + 1) * 2) {
        ++bits;
    }
    if (bits > 32) {
        throw std::length_error("too many test logs");
    }
    std::vector<std::uint64_t> index(std::size_t{1} << bits, 0);
    std::swap(slots, index);
    indexBits = bits;
    try {
        UTF16String path; // a log keeps its path compactly: widened here to be hashed
        for (std::size_t position = 0; position < logs.size(); ++position) {
            path.clear();
            logs[position].AppendPath(path);
            const std::uint64_t hash = Hash(path);
            slots[SlotOf(path, hash)] = SlotEntry(hash, position);
        }
    } catch (...) {
        // Without an index the table stays as it was, and the next path out of order retries.
        slots.clear();
        indexBits = 0;
        throw;
    }
}

} // namespace quorunittesting

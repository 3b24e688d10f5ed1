#pragma once

#include "TestLog.h"

#include <vaziduze/STLAllocator.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace quorunittesting {

// The runner's logs by qualified path. References to entries stay valid until the table dies.
// The logs lie side by side in blocks, in the order of their first use. While the paths come in
// ascending order the last log is the only one a path can repeat; from the first path out of
// order on, an open-addressing index of the logs' positions finds a log by its path. Either
// way the path is stored nowhere else.
class TestLogTable {
public:
    TestLogTable();
    TestLogTable(const TestLogTable&) = delete;
    TestLogTable& operator=(const TestLogTable&) = delete;
    ~TestLogTable();

    // The fresh log of inTestPath (header line only), whatever the entry held before.
    TestLog& LogFor(const UTF16String& inTestPath);

    std::size_t Size() const noexcept { return logs.size(); }

private:
    static std::uint64_t Hash(std::u16string_view inPath) noexcept;
    // Negative, zero or positive as inLeft comes before, equals or comes after inRight in the
    // table's own order of paths.
    static int Order(std::u16string_view inLeft, std::u16string_view inRight) noexcept;
    // The slot of inPath in the index: the one that holds its log, or the empty one where it
    // belongs.
    std::size_t SlotOf(std::u16string_view inPath, std::uint64_t inHash) const noexcept;
    // A slot's content: the high half of the path's hash, which spares most comparisons of
    // paths, and the log's position plus one.
    static std::uint64_t SlotEntry(std::uint64_t inHash, std::size_t inPosition) noexcept;
    // Where the search for a hash starts.
    std::size_t HomeSlot(std::uint64_t inHash) const noexcept;
    // Doubles the index.
    void Grow();
    // Builds the index of every log, when the first path out of order comes.
    void IndexAll();

    static constexpr std::uint64_t kPositionMask = 0xffffffffu;

    std::deque<TestLog, vaziduze::STLAllocator<TestLog>> logs;
    // While the paths ascend: the last log's path, whole, so that the next path is compared
    // with it many units at a time (a log keeps its path compactly).
    UTF16String lastPath;
    // Empty while the paths ascend; then one SlotEntry for each log, 0 in an empty slot, its
    // size a power of two and at least twice the number of logs.
    std::vector<std::uint64_t> slots;
    unsigned indexBits = 0; // slots.size() is 2 to this power
};

} // namespace quorunittesting

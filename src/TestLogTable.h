#pragma once

#include "LogPositionIndex.h"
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
// order on, an index of the logs' positions finds a log by its path (bench/README.md, row "log
// table index"). Either way the path is stored nowhere else.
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
    // Negative, zero or positive as inLeft comes before, equals or comes after inRight in the
    // table's own order of paths.
    static int Order(std::u16string_view inLeft, std::u16string_view inRight) noexcept;
    // Indexes every log, when the first path out of order comes.
    void IndexAll();

    std::deque<TestLog, vaziduze::STLAllocator<TestLog>> logs;
    // While the paths ascend: the last log's path, whole, so that the next path is compared
    // with it many units at a time (a log keeps its path compactly).
    UTF16String lastPath;
    // Empty while the paths ascend; then the position of every log.
    LogPositionIndex index;
};

} // namespace quorunittesting

#pragma once

#include "TestLog.h"

#include <map>

namespace quorunittesting {

// The runner's logs by qualified path. References to entries stay valid until the table dies.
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
    std::map<UTF16String, TestLog> logs;
};

} // namespace quorunittesting

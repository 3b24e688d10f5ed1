#include "TestLogTable.h"

#include <tuple>

namespace quorunittesting {

TestLogTable::TestLogTable() = default;

TestLogTable::~TestLogTable() = default;

TestLog& TestLogTable::LogFor(const UTF16String& inTestPath) {
    auto entry = logs.find(inTestPath);
    if (entry == logs.end()) {
        entry =
            logs.emplace_hint(entry, std::piecewise_construct, std::forward_as_tuple(inTestPath),
                              std::forward_as_tuple(inTestPath));
        return entry->second;
    }
    entry->second.Renew(inTestPath);
    return entry->second;
}

} // namespace quorunittesting

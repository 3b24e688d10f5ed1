#include "TestLogTable.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace quorunittesting {

TestLogTable::TestLogTable() = default;

TestLogTable::~TestLogTable() = default;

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

TestLog& TestLogTable::LogFor(const UTF16String& inTestPath) {
    const std::u16string_view path(inTestPath.data(), inTestPath.size());
    if (index.IsEmpty()) {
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
    const auto hasPath = [this, path](std::size_t inPosition) {
        return logs[inPosition].HasPath(path);
    };
    const std::uint64_t hash = LogPositionIndex::Hash(path);
    const std::size_t position = index.Find(hash, hasPath);
    if (position != LogPositionIndex::kNone) {
        TestLog& log = logs[position];
        log.Renew(path);
        return log;
    }
    index.MakeRoomFor(logs.size() + 1);
    logs.emplace_back(path);
    index.Add(hash, logs.size() - 1, hasPath);
    return logs.back();
}

void TestLogTable::IndexAll() {
    index.Reset(logs.size());
    try {
        UTF16String path; // a log keeps its path compactly: widened here to be hashed
        for (std::size_t position = 0; position < logs.size(); ++position) {
            path.clear();
            logs[position].AppendPath(path);
            const std::u16string_view view(path.data(), path.size());
            index.Add(LogPositionIndex::Hash(view), position,
                      [this, view](std::size_t inAt) { return logs[inAt].HasPath(view); });
        }
    } catch (...) {
        // Without an index the table stays as it was, and the next path out of order retries.
        index.Clear();
        throw;
    }
}

} // namespace quorunittesting

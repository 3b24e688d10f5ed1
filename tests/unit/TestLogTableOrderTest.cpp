// The table of logs finds a path's log whatever order the paths come in: while they ascend it
// needs no index, from the first one out of order it keeps one, and the index grows.

#include "TestLogTable.h"

#include "LogPath.h"
#include "Utf16.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestLog;
using quorunittesting::TestLogTable;
using testsupport::U;

struct OrderCase {
    const char* name;
    std::vector<const char*> paths;
};

// Every path gets one log of its own; a repeated path gets the same log again, renewed.
void ExpectOneLogPerPath(const std::vector<std::string>& inPaths) {
    TestLogTable logs;
    std::map<std::string, TestLog*> first;
    for (const std::string& path : inPaths) {
        TestLog& log = logs.LogFor(U(path.c_str()));
        EXPECT_EQ(log.Text(), U(("Test: " + path + "\r\n").c_str())) << path;
        EXPECT_EQ(LogPath(log), U(path.c_str()));
        const auto known = first.emplace(path, &log);
        EXPECT_EQ(known.first->second, &log) << path;
        log.Write(U("written"));
    }
    EXPECT_EQ(logs.Size(), first.size());
}

TEST(TestLogTableOrder, FindsEveryPathInAnyOrder) {
    const OrderCase cases[] = {
        {"ascending", {"root.a", "root.b", "root.c"}},
        {"repeats the last", {"root.a", "root.a", "root.b", "root.b"}},
        {"descending", {"root.c", "root.b", "root.a", "root.c", "root.a"}},
        {"a prefix of the next", {"root.a", "root.a.b", "root.a.b.c", "root.a", "root.a.b"}},
        {"the next is a prefix", {"root.a.b", "root.a", "root.a.b"}},
        {"an empty path", {"", "root.a", "", "root.a"}},
        {"non-ASCII units",
         {"root.\xC3\xA4", "root.\xE2\x82\xAC", "root.\xF0\x9F\x98\x80", "root.\xC3\xA4"}},
    };
    for (const OrderCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        ExpectOneLogPerPath(std::vector<std::string>(entry.paths.begin(), entry.paths.end()));
    }
}

TEST(TestLogTableOrder, KeepsFindingPathsWhileTheIndexGrows) {
    std::vector<std::string> paths;
    for (int index = 0; index < 3000; ++index) {
        paths.push_back("root.Suite" + std::to_string(index % 7) + ".Test" + std::to_string(index));
    }
    for (int index = 0; index < 3000; index += 13) {
        paths.push_back("root.Suite" + std::to_string(index % 7) + ".Test" + std::to_string(index));
    }
    ExpectOneLogPerPath(paths);
}

} // namespace

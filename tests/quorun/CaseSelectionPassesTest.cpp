// quorun's case selection in the passes of one run: the pattern before the count, the shard by
// position, a pass from a position on and a pass of one case alone.
#include "CasePattern.h"
#include "CaseSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorun::CaseSelection;
using vaziduze::UTF16String;

const std::vector<UTF16String> kCases = {u"root.A.One", u"root.A.Slow", u"root.B.Two",
                                         u"root.B.Three", u"root.C.Four"};

// The cases a pass takes, asked about in tree order.
std::vector<UTF16String> Taken(CaseSelection& inSelection) {
    std::vector<UTF16String> taken;
    for (const UTF16String& path : kCases) {
        if (inSelection.Accepts(path)) {
            taken.push_back(path);
        }
    }
    return taken;
}

TEST(CaseSelectionPassesTest, CountsAfterThePatternAndShardsByPosition) {
    const quorun::CasePattern pattern = quorun::CasePattern::Parse("-*.Slow");
    CaseSelection selection(quorun::ShardSettings(2, 1));
    selection.SetPattern(&pattern);
    selection.RecordTaken(true);
    selection.BeginRun();
    // Positions: One 0, Two 1, Three 2, Four 3; shard 1 of 2 takes 1 and 3.
    EXPECT_EQ(Taken(selection), (std::vector<UTF16String>{u"root.B.Two", u"root.C.Four"}));
    EXPECT_EQ(selection.OfferedCount(), 5u);
    EXPECT_EQ(selection.SelectedCount(), 4u);
    EXPECT_EQ(selection.Taken(), (std::vector<std::uint64_t>{1, 3}));

    selection.BeginPassOf(1); // one case alone
    EXPECT_EQ(Taken(selection), std::vector<UTF16String>{u"root.B.Two"});
    selection.BeginPassFrom(2); // the rest of the shard
    EXPECT_EQ(Taken(selection), std::vector<UTF16String>{u"root.C.Four"});
    EXPECT_EQ(selection.Taken(), std::vector<std::uint64_t>{3});
    selection.BeginPassFrom(4);
    EXPECT_EQ(Taken(selection), std::vector<UTF16String>{});
}

TEST(CaseSelectionPassesTest, CountsAnExactPathsCasesApart) {
    CaseSelection selection{quorun::ShardSettings()};
    selection.BeginExactRun(u"root.B.Two");
    EXPECT_EQ(Taken(selection), std::vector<UTF16String>{u"root.B.Two"});
    EXPECT_EQ(selection.SelectedCount(), 1u);
    EXPECT_EQ(selection.CurrentPosition(), 0u);
}

} // namespace

// A failed comparison of whole traces names the first line that differs, with the lines around
// it, instead of printing two whole texts.
#include "TextDiff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::FirstDifference;

TEST(TextDiff, NamesTheFirstDifferingLineWithItsContext) {
    const struct {
        const char* name;
        std::string expected;
        std::string actual;
        std::string difference;
    } cases[] = {
        {"equal", "a\r\nb\r\n", "a\r\nb\r\n", ""},
        {"a changed line", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
         "1\r\n2\r\n3\r\n4\r\nfive\r\n6\r\n7\r\n",
         "first difference at line 5:\n"
         "    2\\r\n    3\\r\n    4\\r\n"
         "  - 5\\r\n  - 6\\r\n  - 7\\r\n"
         "  + five\\r\n  + 6\\r\n  + 7\\r\n"
         "(- expected, + actual; 7 and 7 lines)"},
        {"a lost CR and a control character", "x\r\ny\x1b\r\n", "x\ny\x1b\r\n",
         "first difference at line 1:\n"
         "  - x\\r\n  - y\\x1B\\r\n"
         "  + x\n  + y\\x1B\\r\n"
         "(- expected, + actual; 2 and 2 lines)"},
        {"a cut-off text", "a\r\nb\r\n", "a\r\n",
         "first difference at line 2:\n"
         "    a\\r\n"
         "  - b\\r\n"
         "  + (end of text)\n"
         "(- expected, + actual; 2 and 1 lines)"},
        {"only the final line end", "a\r\n", "a\r",
         "the texts differ only in their final line end"},
    };
    // Equal texts must give an empty string. A difference in the last line feed alone gets its own
    // sentence instead of a line number.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(FirstDifference(entry.expected, entry.actual), entry.difference);
    }
}

} // namespace

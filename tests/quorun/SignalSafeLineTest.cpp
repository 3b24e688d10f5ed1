// The diagnostic line that signal handlers build: the running test's path as UTF-8 with its
// controls escaped, cut at the buffer's end.

#include "SignalSafeLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Escaped(const std::u16string& inText) {
    quorun::SignalSafeLine line;
    line.AppendEscaped(inText.data(), inText.size());
    return std::string(line.Data(), line.Size());
}

TEST(SignalSafeLine, WritesThePathAsUTF8WithItsControlsEscaped) {
    const struct {
        std::u16string text;
        std::string line;
    } cases[] = {
        {u"root.Math.Add", "quorun: root.Math.Add"},
        {u"a\x1B[2Jb\x7F\x85\t", "quorun: a\\x1B[2Jb\\x7F\\x85\\x09"},
        {u"\u00E9\u20AC\U0001F600", "quorun: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // Unpaired surrogates, high then low, each alone.
        {std::u16string{u'x', char16_t(0xD83D), u'y', char16_t(0xDE00)},
         "quorun: x\xEF\xBF\xBDy\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D)}, "quorun: \xEF\xBF\xBD"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Escaped(entry.text), entry.line);
    }
}

TEST(SignalSafeLine, CutsWhatDoesNotFitAndKeepsRoomForTheLineEnd) {
    quorun::SignalSafeLine line;
    line.Append(std::string(10000, 'x').c_str());
    line.AppendNumber(42);
    EXPECT_EQ(std::string(line.Data(), line.Size()), "quorun: " + std::string(8190 - 8, 'x'));
}

TEST(SignalSafeLine, AppendsNumbers) {
    quorun::SignalSafeLine line;
    line.AppendNumber(0);
    line.Append(" ");
    line.AppendNumber(18446744073709551615u);
    EXPECT_EQ(std::string(line.Data(), line.Size()), "quorun: 0 18446744073709551615");
}

} // namespace

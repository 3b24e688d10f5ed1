// The patterns of --filter: whole-path wildcard matches of the escaped case path, ASCII case
// folded, with escapes, ':' between patterns and the exclusions after the first '-'.
#include "CasePattern.h"
#include "UsageError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorun::CasePattern;

struct MatchCase {
    const char* patterns;
    std::u16string path;
    bool accepted;
};

TEST(CasePatternTest, AcceptsTheCasesItsPatternsMatchWhole) {
    const MatchCase cases[] = {
        {"Math.*", u"Math.Add", true},
        {"Math.*", u"math.ADD", true},        // A to Z fold
        {"Math.*", u"Math.", true},           // "*" matches nothing too
        {"Math.*", u"Text.Math.Add", false},  // whole, not a part
        {"Math", u"Math.Add", false},         // no prefix rule
        {"*Add", u"Math.Integers.Add", true}, // "*" crosses dots
        {"M?th.Add", u"Math.Add", true},
        {"M?th.Add", u"Mth.Add", false},
        {"?", u"\U0001F600", true}, // one character of two units
        {"??", u"\U0001F600", false},
        {"\xC3\x89t\xC3\xA9", u"\u00E9t\u00E9", false}, // no folding beyond ASCII
        {"a\\*b", u"a*b", true},
        {"a\\*b", u"axb", false},
        {"a\\?b", u"a?b", true},
        {"a\\?b", u"axb", false},
        {"a\\:b", u"a:b", true},
        {"a\\-b", u"a-b", true},
        {"a\\\\\\\\b", u"a\\\\b", true}, // the escaped path of a backslash
        {"Math.*:Text.*-*.Slow*", u"Text.Cat", true},
        {"Math.*:Text.*-*.Slow*", u"Math.SlowAdd", false},
        {"Math.*:Text.*-*.Slow*", u"Net.Open", false},
        {"-*.Slow*", u"Net.Open", true}, // only exclusions: all but those
        {"-*.Slow*", u"Net.Slow", false},
        {"-*.Slow*:Net.*", u"Net.Open", false},
        {"A*-*B-C", u"AB-C", false}, // a later '-' is a character
        {"A*-*B-C", u"AB", true},
        {"*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*\\\\x0A*", u"Odd.line\\x0D\\x0Abreak", true},
    };
    for (const MatchCase& match : cases) {
        EXPECT_EQ(CasePattern::Parse(match.patterns).Accepts(match.path), match.accepted)
            << match.patterns;
    }
    EXPECT_TRUE(CasePattern().Accepts(u"Anything.At.All"));
}

TEST(CasePatternTest, RefusesWhatIsNoPatternList) {
    const struct {
        const char* patterns;
        const char* message;
    } refusals[] = {
        {"", "--filter needs PATTERNS, not an empty list"},
        {"-", "--filter has an empty pattern in '-'"},
        {"A::B", "--filter has an empty pattern in 'A::B'"},
        {"A:", "--filter has an empty pattern in 'A:'"},
        {":A", "--filter has an empty pattern in ':A'"},
        {"A:-B", "--filter has an empty pattern in 'A:-B'"},
        {"A-", "--filter has an empty pattern in 'A-'"},
        {"A-B:", "--filter has an empty pattern in 'A-B:'"},
        {"Math\\", "--filter has a backslash at the end in 'Math\\' (write \\\\ for a backslash)"},
        {"Math\\.Add", "--filter has a backslash that starts no escape in 'Math\\.Add' (\\*, \\?, "
                       "\\:, \\- and \\\\ are the escapes)"},
    };
    for (const auto& refusal : refusals) {
        try {
            CasePattern::Parse(refusal.patterns);
            ADD_FAILURE() << "accepted: " << refusal.patterns;
        } catch (const quorun::UsageError& inError) {
            EXPECT_EQ(std::string(inError.what()), refusal.message);
        }
    }
}

} // namespace

#pragma once

#include <vaziduze/Strings.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorun {

// The patterns of --filter: which test cases, by their case path (the escaped path below the
// root that "test.cases" prints), take part in a session's listings and runs.
//
// A pattern matches a case path whole, ignoring the case of the letters A to Z; "*" matches
// any run of characters (none included, dots included), "?" exactly one character; "\*",
// "\?", "\:", "\-" and "\\" stand for those characters themselves. Patterns are separated by
// ":"; after the first unescaped "-" come the patterns to exclude ("Math.*:Text.*-*.Slow*").
// A case is accepted when it matches one of the included patterns (any case when there are
// none, as in "-*.Slow*") and none of the excluded ones.
class CasePattern {
public:
    // Accepts every case.
    CasePattern() = default;

    // Reads the patterns of inUTF8Text (malformed bytes become U+FFFD). Throws UsageError for
    // an empty list, an empty pattern, a backslash at the end or one that starts no escape of
    // the five.
    static CasePattern Parse(const std::string& inUTF8Text);

    bool Accepts(std::u16string_view inCasePath) const;
    // Whether the case with the qualified path inQualifiedPath ("root.Math.Add") is accepted:
    // its case path is matched.
    bool AcceptsQualified(const vaziduze::UTF16String& inQualifiedPath) const;

private:
    // One element of a pattern: a unit that stands for itself, or a wildcard.
    struct Element {
        enum class Kind { Unit, AnyOne, AnyRun };
        Kind kind;
        char16_t unit;
    };
    using Elements = std::vector<Element>;

    static bool Matches(const Elements& inPattern, std::u16string_view inText);
    static bool MatchesAny(const std::vector<Elements>& inPatterns, std::u16string_view inText);

    std::vector<Elements> included;
    std::vector<Elements> excluded;
};

} // namespace quorun

/*
 * Reads the text of --filter into two lists of patterns and matches case paths against them. Parse
 * resolves escapes once, so that an escaped "*" becomes an ordinary unit and Matches needs to know
 * nothing of backslashes. AcceptsQualified turns a qualified path into the escaped case path and
 * hands it to Accepts, which tries the included list and then the excluded one.
 */
#include "CasePattern.h"

#include "CasePath.h"
#include "LineOutput.h"
#include "UsageError.h"

#include <vaziduze/Unicode.h>

namespace quorun {

namespace {

// Folds only A to Z, so other letters must match in case.
char16_t FoldCase(char16_t inUnit) {
    return inUnit >= u'A' && inUnit <= u'Z' ? static_cast<char16_t>(inUnit - u'A' + u'a') : inUnit;
}

// The units of the character that starts at inIndex: a surrogate pair is one character.
std::size_t CharacterLength(std::u16string_view inText, std::size_t inIndex) {
    return vaziduze::unicode::DecodeUTF16(inText.data() + inIndex, inText.size() - inIndex).length;
}

bool IsEscapable(char16_t inUnit) {
    return inUnit == u'*' || inUnit == u'?' || inUnit == u':' || inUnit == u'-' || inUnit == u'\\';
}

} // namespace

CasePattern CasePattern::Parse(const std::string& inUTF8Text) {
    const std::string quoted = " in '" + inUTF8Text + "'";
    const vaziduze::UTF16String text = FromUTF8(inUTF8Text);
    if (text.empty()) {
        throw UsageError("--filter needs PATTERNS, not an empty list");
    }
    CasePattern pattern;
    // Points to the list that finish adds to; the first unescaped "-" redirects it to the excluded
    // patterns.
    std::vector<Elements>* list = &pattern.included;
    Elements current;
    bool excluding = false;
    // Ends the pattern being read; one may be empty only where the included list is (the
    // beginning of "-EXCLUDED").
    const auto finish = [&](bool inMayBeEmpty) {
        if (current.empty()) {
            if (!inMayBeEmpty) {
                throw UsageError("--filter has an empty pattern" + quoted);
            }
            return;
        }
        list->push_back(current);
        current.clear();
    };
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'\\') {
            if (index + 1 == text.size()) {
                throw UsageError("--filter has a backslash at the end" + quoted +
                                 " (write \\\\ for a backslash)");
            }
            const char16_t escaped = text[++index];
            if (!IsEscapable(escaped)) {
                throw UsageError("--filter has a backslash that starts no escape" + quoted +
                                 " (\\*, \\?, \\:, \\- and \\\\ are the escapes)");
            }
            current.push_back(Element{Element::Kind::Unit, escaped});
        } else if (unit == u':') {
            // Both sides of a ":" need a pattern, so "A::B" and a leading ":" throw.
            finish(false);
        } else if (unit == u'-' && !excluding) {
            // Only a "-" at the very start may follow an empty pattern: "-*.Slow*" is accepted,
            // while "A:-B" throws. Later ones are ordinary units, since excluding is then set.
            finish(index == 0);
            excluding = true;
            list = &pattern.excluded;
        } else if (unit == u'*') {
            current.push_back(Element{Element::Kind::AnyRun, 0});
        } else if (unit == u'?') {
            current.push_back(Element{Element::Kind::AnyOne, 0});
        } else {
            current.push_back(Element{Element::Kind::Unit, unit});
        }
    }
    // The last pattern has no separator behind it and is ended here; "A-" throws, as nothing
    // follows the "-".
    finish(false);
    return pattern;
}

bool CasePattern::Accepts(std::u16string_view inCasePath) const {
    if (!included.empty() && !MatchesAny(included, inCasePath)) {
        return false;
    }
    return !MatchesAny(excluded, inCasePath);
}

bool CasePattern::AcceptsQualified(const vaziduze::UTF16String& inQualifiedPath) const {
    // Gives the same answer as Accepts would with two empty lists, without building the escaped
    // path.
    if (included.empty() && excluded.empty()) {
        return true;
    }
    // Cuts off the root's name: "root.Math.Add" is matched as "Math.Add". A path without a dot is
    // the root itself and is matched as an empty text.
    const std::size_t separator = inQualifiedPath.find(u'.');
    const vaziduze::UTF16String below = separator == vaziduze::UTF16String::npos
                                            ? vaziduze::UTF16String()
                                            : inQualifiedPath.substr(separator + 1);
    const vaziduze::UTF16String casePath = CasePath::Escape(below);
    return Accepts(std::u16string_view(casePath.data(), casePath.size()));
}

bool CasePattern::MatchesAny(const std::vector<Elements>& inPatterns, std::u16string_view inText) {
    for (const Elements& pattern : inPatterns) {
        if (Matches(pattern, inText)) {
            return true;
        }
    }
    return false;
}

// The usual wildcard walk: on a mismatch, the last "*" takes one more character and the walk
// goes on behind it. Quadratic at worst, never exponential.
bool CasePattern::Matches(const Elements& inPattern, std::u16string_view inText) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t element = 0;
    std::size_t position = 0;
    std::size_t star = kNone;
    std::size_t starPosition = 0;
    while (position < inText.size()) {
        if (element < inPattern.size()) {
            const Element& next = inPattern[element];
            if (next.kind == Element::Kind::AnyRun) {
                // Remembers this "*" as the place to come back to, at first taking no characters.
                // An earlier "*" need not be tried again.
                star = element++;
                starPosition = position;
                continue;
            }
            if (next.kind == Element::Kind::AnyOne) {
                position += CharacterLength(inText, position);
                ++element;
                continue;
            }
            if (FoldCase(next.unit) == FoldCase(inText[position])) {
                ++position;
                ++element;
                continue;
            }
        }
        // Reached on a mismatch and also when the pattern ends before the text. For "*b" and
        // "abb", the first "b" uses up the pattern, so the "*" grows to take "ab" and the last "b"
        // then matches.
        if (star == kNone) {
            return false;
        }
        element = star + 1;
        // Steps by whole characters, so that the walk never resumes between the halves of a
        // surrogate pair.
        starPosition += CharacterLength(inText, starPosition);
        position = starPosition;
    }
    // The text is used up, and only "*" can match nothing, so any other element left means no
    // match.
    while (element < inPattern.size() && inPattern[element].kind == Element::Kind::AnyRun) {
        ++element;
    }
    return element == inPattern.size();
}

} // namespace quorun

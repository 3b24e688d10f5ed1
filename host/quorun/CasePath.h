#pragma once

#include <vaziduze/Strings.h>

namespace quorun {

// The text form of a test case's path that "test.cases" lists and "test.case" takes: the path
// below the root suite, with these escapes, so that one line holds one path whatever the names
// contain and a build system can pass it back as one argument:
//   "\\"          a backslash
//   "\xHH"        a unit below U+0020, U+007F, and a blank (U+0020) at either end of the path
//   "\uHHHH"      a lone surrogate
// Every other character stands for itself. Hex digits are upper case when written and taken in
// either case.
class CasePath {
public:
    static vaziduze::UTF16String Escape(const vaziduze::UTF16String& inPathBelowRoot);
    // The path below the root suite; throws UsageError for a backslash that starts no escape.
    static vaziduze::UTF16String Unescape(const vaziduze::UTF16String& inText);
};

} // namespace quorun

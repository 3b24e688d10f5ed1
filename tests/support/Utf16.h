#pragma once

// Helpers shared by the tests: readable UTF-16 literals and comparisons.

#include <vaziduze/Conversions.h>
#include <vaziduze/Strings.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A UTF-16 string from UTF-8 source text.
inline vaziduze::UTF16String U(const char* inUTF8) {
    return vaziduze::utility::UTF8to16(vaziduze::UTF8String(inUTF8));
}

inline vaziduze::UTF16String U(const std::string& inUTF8) {
    return vaziduze::utility::UTF8to16(vaziduze::UTF8String(inUTF8.data(), inUTF8.size()));
}

// A UTF-16 string holding a copy of the viewed units.
inline vaziduze::UTF16String Copied(std::u16string_view inUnits) {
    return vaziduze::UTF16String(inUnits.data(), inUnits.size());
}

// UTF-8 text of a UTF-16 string, for messages and comparisons in tests.
inline std::string Narrow(const vaziduze::UTF16String& inText) {
    const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(inText);
    return std::string(bytes.data(), bytes.size());
}

// Splits a text at CR LF; every line must end with CR LF (a trailing rest is returned as the
// last element, marked with "<no line end>").
inline std::vector<std::string> SplitLines(const vaziduze::UTF16String& inText) {
    std::vector<std::string> lines;
    const std::string text = Narrow(inText);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<no line end>" + text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace testsupport

namespace vaziduze {
// Lets GoogleTest print UTF-16 strings in failure messages.
inline void PrintTo(const UTF16String& inText, std::ostream* outStream) {
    *outStream << '"' << testsupport::Narrow(inText) << '"';
}
} // namespace vaziduze

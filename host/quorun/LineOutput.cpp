/*
 * Turns text into complete console lines on UTF-16 streams. The other writers end in WriteLine:
 * WriteTextLines splits and decodes first, while WriteDiagnostic escapes its message and adds the
 * prefix. Escaping happens for diagnostics only; WriteLine and WriteTextLines pass control
 * characters through.
 */
#include "LineOutput.h"

#include <vaziduze/Conversions.h>

#include <cstring>

namespace quorun {

void WriteLine(vaziduze::UTF16OutputStream& inStream, const vaziduze::UTF16String& inText) {
    inStream << inText << u"\r\n";
    inStream.flush();
}

void WriteTextLines(vaziduze::UTF16OutputStream& inStream, const char* inText) {
    const char* lineStart = inText;
    while (*lineStart != '\0') {
        const char* lineEnd = std::strchr(lineStart, '\n');
        if (lineEnd == nullptr) {
            lineEnd = lineStart + std::strlen(lineStart);
        }
        WriteLine(inStream, vaziduze::utility::UTF8to16(
                                lineStart, static_cast<std::size_t>(lineEnd - lineStart)));
        // "a\n\nb" gives "a", an empty line and "b"; "a\n" gives one line, since the step past the
        // break lands on the terminator. Without a final break the pointer stays on the terminator
        // and ends the loop.
        lineStart = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
    }
}

namespace {

// C0 controls, DEL and C1 controls: what a terminal may act on instead of showing.
bool IsControl(char16_t inUnit) {
    return inUnit < 0x20 || (inUnit >= 0x7F && inUnit <= 0x9F);
}

} // namespace

vaziduze::UTF16String EscapeControls(const vaziduze::UTF16String& inText) {
    static const char16_t kHexDigits[] = u"0123456789ABCDEF";
    vaziduze::UTF16String escaped;
    escaped.reserve(inText.size());
    for (const char16_t unit : inText) {
        // CR LF gives two blanks, one for each unit.
        if (unit == u'\r' || unit == u'\n') {
            escaped.push_back(u' '); // a message's own line breaks: one line all the same
        } else if (IsControl(unit)) {
            // Two digits are enough because the controls end at 0x9F: ESC (0x1B) becomes \x1B. A
            // backslash already in the text stays as it is.
            const char16_t code[] = {u'\\', u'x', kHexDigits[(unit >> 4) & 0xF],
                                     kHexDigits[unit & 0xF]};
            escaped.append(code, 4);
        } else {
            escaped.push_back(unit);
        }
    }
    return escaped;
}

void WriteDiagnostic(vaziduze::UTF16OutputStream& inStream,
                     const vaziduze::UTF16String& inMessage) {
    WriteLine(inStream, u"quorun: " + EscapeControls(inMessage));
}

vaziduze::UTF16String FromUTF8(const std::string& inText) {
    return vaziduze::utility::UTF8to16(inText.data(), inText.size());
}

} // namespace quorun

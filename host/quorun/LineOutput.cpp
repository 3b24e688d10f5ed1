#include "LineOutput.h"

#include <vaziduze/Conversions.h>

#include <algorithm>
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
        lineStart = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
    }
}

void WriteDiagnostic(vaziduze::UTF16OutputStream& inStream,
                     const vaziduze::UTF16String& inMessage) {
    vaziduze::UTF16String line = u"quorun: " + inMessage;
    std::replace_if(
        line.begin(), line.end(),
        [](char16_t inUnit) { return inUnit == u'\r' || inUnit == u'\n'; }, u' ');
    WriteLine(inStream, line);
}

vaziduze::UTF16String FromUTF8(const std::string& inText) {
    return vaziduze::utility::UTF8to16(inText.data(), inText.size());
}

} // namespace quorun

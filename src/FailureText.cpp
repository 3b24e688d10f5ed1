#include "FailureText.h"

#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

namespace quorunittesting {

namespace {
const char* OrEmpty(const char* inText) {
    return inText != nullptr ? inText : "";
}
} // namespace

UTF16String FailureText(const char* inMessage, const char* inFile, long inLine,
                        const char* inFunction) {
    // The narrow texts are UTF-8 where they are well-formed UTF-8 (sources, file names and
    // messages are), every other byte is kept as the unit of its value (AsciiToUTF16).
    using vaziduze::utility::AsciiToUTF16;
    vaziduze::oUTF16StringStream text;
    text << AsciiToUTF16(OrEmpty(inMessage)) << "; file: " << AsciiToUTF16(OrEmpty(inFile))
         << "; line: " << inLine << "; function: " << AsciiToUTF16(OrEmpty(inFunction));
    text.flush();
    return UTF16String(text.view());
}

} // namespace quorunittesting

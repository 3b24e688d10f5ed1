/*
 * Reports an error given as "key=text", either by throwing an Error or by writing the text to the
 * standard error stream and flushing it.
 */
#include "vaziduze/Config.h"

#include "vaziduze/Streams.h"

#include <string>

namespace vaziduze {
namespace config {

void ThrowError(ErrorLevel inLevel, const char* inKeyedMessage, long inModule, long inCode,
                bool inThrow, const ReplacementValue& /*inValue1*/,
                const ReplacementValue& /*inValue2*/, const ReplacementValue& /*inValue3*/,
                const ReplacementValue& /*inValue4*/) {
    const std::string keyed = inKeyedMessage != nullptr ? inKeyedMessage : "";
    // Only the first '=' separates: "a=b=c" gives key "a" and text "b=c". Without one, the whole
    // message serves as both key and text.
    const std::size_t separator = keyed.find('=');
    std::string key = keyed.substr(0, separator);
    const std::string text = separator == std::string::npos ? keyed : keyed.substr(separator + 1);
    if (inThrow) {
        throw Error(inLevel, std::move(key), text, inModule, inCode);
    }
    UTF16OutputStream& err = utility::streams::UTF16Err();
    err << text << "\r\n";
    err.flush();
}

} // namespace config
} // namespace vaziduze

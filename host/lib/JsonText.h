#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

// Text as the inside of a JSON string, in UTF-8: '"' and '\' escaped, control characters as
// \b \f \n \r \t or \u00HH, a lone surrogate (which UTF-8 cannot hold) as U+FFFD, every other
// character as itself.
class JsonText {
public:
    static void Append(std::string& outText, std::u16string_view inText);
    // UTF-8 text (as it comes from a handler: bytes are kept, control bytes escaped). Usable in
    // a signal handler: writes at most inCapacity bytes to outBuffer and returns the count.
    static std::size_t AppendBytes(char* outBuffer, std::size_t inCapacity,
                                   const char* inText) noexcept;
};

} // namespace host
} // namespace quorunittesting

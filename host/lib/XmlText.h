#pragma once

#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

// UTF-16 text as UTF-8 that XML 1.0 holds in an attribute value or in element text, read back
// exactly where XML can hold it:
// - "&", "<", ">", '"' and "'" become entity references, tab, LF and CR character references
//   (so that attribute value normalisation keeps them);
// - what XML 1.0 cannot hold even as a reference (the other units below U+0020, U+FFFE,
//   U+FFFF and lone surrogates) becomes U+FFFD;
// - every other character, a surrogate pair included, is written as itself.
class XmlText {
public:
    static void Append(std::string& outText, std::u16string_view inText);
};

} // namespace host
} // namespace quorunittesting

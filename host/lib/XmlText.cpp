/*
 * Escapes UTF-16 text for XML one decoded character at a time, appending UTF-8 to the caller's
 * string.
 */
#include "XmlText.h"

#include <vaziduze/Unicode.h>

namespace quorunittesting {
namespace host {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// EncodeUTF8 returns the number of bytes it wrote, so bytes needs no terminator.
void AppendUTF8(std::string& outText, char32_t inCharacter) {
    char bytes[vaziduze::unicode::kMaxUTF8Length];
    outText.append(bytes, vaziduze::unicode::EncodeUTF8(inCharacter, bytes));
}

// The reference or replacement for inUnit, or null when it is written as itself.
const char* Substitute(char16_t inUnit) {
    switch (inUnit) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    case u'\'':
        return "&apos;";
    case u'\t':
        return "&#9;";
    case u'\n':
        return "&#10;";
    case u'\r':
        return "&#13;";
    case 0xFFFE:
    case 0xFFFF:
        return kReplacement;
    default:
        // Tab, LF and CR have their own cases above, so this replaces only the other control
        // units.
        return inUnit < 0x20 ? kReplacement : nullptr;
    }
}

} // namespace

void XmlText::Append(std::string& outText, std::u16string_view inText) {
    for (std::size_t index = 0; index < inText.size();) {
        const vaziduze::unicode::Decoded decoded =
            vaziduze::unicode::DecodeUTF16(inText.data() + index, inText.size() - index);
        index += decoded.length;
        // Only characters below 0x10000 may be cast to one unit: U+10026 would be cut to 0x0026
        // and come out as "&amp;". A malformed sequence is replaced before its character is looked
        // at.
        const char* substitute = !decoded.wellFormed ? kReplacement
                                 : decoded.character < 0x10000
                                     ? Substitute(static_cast<char16_t>(decoded.character))
                                     : nullptr;
        if (substitute != nullptr) {
            outText += substitute;
        } else {
            AppendUTF8(outText, decoded.character);
        }
    }
}

} // namespace host
} // namespace quorunittesting

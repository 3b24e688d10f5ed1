#include "XmlText.h"

namespace quorunittesting {
namespace host {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

void AppendUTF8(std::string& outText, char32_t inCharacter) {
    if (inCharacter < 0x80) {
        outText.push_back(static_cast<char>(inCharacter));
    } else if (inCharacter < 0x800) {
        outText.push_back(static_cast<char>(0xC0 | (inCharacter >> 6)));
        outText.push_back(static_cast<char>(0x80 | (inCharacter & 0x3F)));
    } else if (inCharacter < 0x10000) {
        outText.push_back(static_cast<char>(0xE0 | (inCharacter >> 12)));
        outText.push_back(static_cast<char>(0x80 | ((inCharacter >> 6) & 0x3F)));
        outText.push_back(static_cast<char>(0x80 | (inCharacter & 0x3F)));
    } else {
        outText.push_back(static_cast<char>(0xF0 | (inCharacter >> 18)));
        outText.push_back(static_cast<char>(0x80 | ((inCharacter >> 12) & 0x3F)));
        outText.push_back(static_cast<char>(0x80 | ((inCharacter >> 6) & 0x3F)));
        outText.push_back(static_cast<char>(0x80 | (inCharacter & 0x3F)));
    }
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
        return inUnit < 0x20 ? kReplacement : nullptr;
    }
}

} // namespace

void XmlText::Append(std::string& outText, std::u16string_view inText) {
    for (std::size_t index = 0; index < inText.size(); ++index) {
        const char16_t unit = inText[index];
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            const bool pair = unit <= 0xDBFF && index + 1 < inText.size() &&
                              inText[index + 1] >= 0xDC00 && inText[index + 1] <= 0xDFFF;
            if (!pair) {
                outText += kReplacement;
                continue;
            }
            const char32_t character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                       (inText[index + 1] - 0xDC00);
            AppendUTF8(outText, character);
            ++index;
        } else if (const char* substitute = Substitute(unit)) {
            outText += substitute;
        } else {
            AppendUTF8(outText, unit);
        }
    }
}

} // namespace host
} // namespace quorunittesting

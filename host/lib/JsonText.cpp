/*
 * Turns text into the inside of a JSON string, from UTF-16 into a growing string or from bytes
 * into a fixed buffer. Both ways ask Escape first and copy the character themselves when it
 * returns 0. The surrounding quotes are left to the caller.
 */
#include "JsonText.h"

#include <vaziduze/Unicode.h>

namespace quorunittesting {
namespace host {

namespace {

const char kHex[] = "0123456789abcdef";

// The escape of a character below U+0020, '"' or '\', in at most 6 bytes; 0 when it needs none.
std::size_t Escape(char32_t inCode, char* outEscape) noexcept {
    const char* shortForm = nullptr;
    switch (inCode) {
    case u'"':
        shortForm = "\\\"";
        break;
    case u'\\':
        shortForm = "\\\\";
        break;
    case u'\b':
        shortForm = "\\b";
        break;
    case u'\f':
        shortForm = "\\f";
        break;
    case u'\n':
        shortForm = "\\n";
        break;
    case u'\r':
        shortForm = "\\r";
        break;
    case u'\t':
        shortForm = "\\t";
        break;
    default:
        // Writes nothing to outEscape when it returns 0; AppendBytes relies on that.
        if (inCode >= 0x20) {
            return 0;
        }
        outEscape[0] = '\\';
        outEscape[1] = 'u';
        outEscape[2] = '0';
        outEscape[3] = '0';
        outEscape[4] = kHex[(inCode >> 4) & 0xF];
        outEscape[5] = kHex[inCode & 0xF];
        return 6;
    }
    outEscape[0] = shortForm[0];
    outEscape[1] = shortForm[1];
    return 2;
}

void AppendUtf8(std::string& outText, char32_t inCode) {
    char bytes[vaziduze::unicode::kMaxUTF8Length];
    outText.append(bytes, vaziduze::unicode::EncodeUTF8(inCode, bytes));
}

} // namespace

void JsonText::Append(std::string& outText, std::u16string_view inText) {
    for (std::size_t index = 0; index < inText.size();) {
        const char16_t unit = inText[index];
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            outText.push_back(static_cast<char>(unit)); // most of every name and text
            ++index;
            continue;
        }
        // Decodes from the current unit on, so a surrogate pair is read as one character and index
        // moves past both of its units.
        const vaziduze::unicode::Decoded decoded =
            vaziduze::unicode::DecodeUTF16(inText.data() + index, inText.size() - index);
        index += decoded.length;
        const char32_t code =
            decoded.wellFormed ? decoded.character : vaziduze::unicode::kReplacement;
        char escape[6];
        if (const std::size_t length = Escape(code, escape)) {
            outText.append(escape, length);
        } else {
            AppendUtf8(outText, code);
        }
    }
}

std::size_t JsonText::AppendBytes(char* outBuffer, std::size_t inCapacity,
                                  const char* inText) noexcept {
    std::size_t used = 0;
    for (; *inText != '\0'; ++inText) {
        // Starts with the byte itself, so that when Escape returns 0 the copy loop below writes it
        // unchanged with length 1. Bytes from 0x80 up take this way too.
        char escape[6] = {*inText};
        std::size_t length = Escape(static_cast<unsigned char>(*inText), escape);
        if (length == 0) {
            length = 1;
        }
        // Stops before an escape that does not fit whole. With 4095 of 4096 bytes used, a quote
        // needs 2 and is left out, so no lone backslash ends the text. No terminating zero is
        // written.
        if (used + length > inCapacity) {
            break;
        }
        for (std::size_t index = 0; index < length; ++index) {
            outBuffer[used++] = escape[index];
        }
    }
    return used;
}

} // namespace host
} // namespace quorunittesting

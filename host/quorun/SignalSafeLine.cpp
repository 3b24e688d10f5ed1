#include "SignalSafeLine.h"

namespace quorun {

namespace {

bool IsControl(char32_t inCode) noexcept {
    return inCode < 0x20 || (inCode >= 0x7F && inCode <= 0x9F);
}

} // namespace

SignalSafeLine::SignalSafeLine() noexcept : buffer(), text(buffer, sizeof buffer - 2) {
    text.Append("quorun: ");
}

void SignalSafeLine::AppendEscaped(const char16_t* inText, std::size_t inLength) noexcept {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t index = 0; index < inLength; ++index) {
        char32_t code = inText[index];
        if (code >= 0xD800 && code <= 0xDBFF && index + 1 < inLength &&
            inText[index + 1] >= 0xDC00 && inText[index + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (inText[++index] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        char bytes[4];
        std::size_t count = 0;
        if (IsControl(code)) {
            const char escape[] = {'\\', 'x', kHex[(code >> 4) & 0xF], kHex[code & 0xF]};
            text.Append(escape, sizeof escape);
            continue;
        }
        if (code < 0x80) {
            bytes[count++] = static_cast<char>(code);
        } else if (code < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        text.Append(bytes, count);
    }
}

void SignalSafeLine::WriteToStandardError() noexcept {
    const std::size_t size = text.Size();
    buffer[size] = '\r';
    buffer[size + 1] = '\n';
    quorun::WriteToStandardError(buffer, size + 2);
}

} // namespace quorun

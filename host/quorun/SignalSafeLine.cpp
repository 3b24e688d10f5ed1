/*
 * Collects a message in a buffer inside the object, so building a line needs no heap, then ends it
 * and hands it to the platform's write function.
 */
#include "SignalSafeLine.h"

#include <vaziduze/Unicode.h>

namespace quorun {

namespace {

bool IsControl(char32_t inCode) noexcept {
    return inCode < 0x20 || (inCode >= 0x7F && inCode <= 0x9F);
}

} // namespace

// The text gets two bytes less than the buffer, which WriteToStandardError relies on for CR LF
// even when the message was cut off.
SignalSafeLine::SignalSafeLine() noexcept : buffer(), text(buffer, sizeof buffer - 2) {
    text.Append("quorun: ");
}

void SignalSafeLine::AppendEscaped(const char16_t* inText, std::size_t inLength) noexcept {
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t index = 0; index < inLength;) {
        const vaziduze::unicode::Decoded decoded =
            vaziduze::unicode::DecodeUTF16(inText + index, inLength - index);
        // A surrogate pair advances by two units, so the loop header has no increment.
        index += decoded.length;
        const char32_t code =
            decoded.wellFormed ? decoded.character : vaziduze::unicode::kReplacement;
        if (IsControl(code)) {
            // Two hex digits suffice because control codes end at 0x9F; 0x1B becomes "\x1B".
            const char escape[] = {'\\', 'x', kHex[(code >> 4) & 0xF], kHex[code & 0xF]};
            text.Append(escape, sizeof escape);
        } else {
            char bytes[vaziduze::unicode::kMaxUTF8Length];
            text.Append(bytes, vaziduze::unicode::EncodeUTF8(code, bytes));
        }
    }
}

void SignalSafeLine::WriteToStandardError() noexcept {
    const std::size_t size = text.Size();
    buffer[size] = '\r';
    buffer[size + 1] = '\n';
    quorun::WriteToStandardError(buffer, size + 2);
}

} // namespace quorun

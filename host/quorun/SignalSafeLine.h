#pragma once

#include "FixedText.h"

#include <cstddef>
#include <cstdint>

namespace quorun {

// One diagnostic line ("quorun: " and a message) built in a fixed buffer and written to standard
// error with the system's write call alone: usable inside a signal handler. What does not fit is
// cut off.
class SignalSafeLine {
public:
    SignalSafeLine() noexcept;
    SignalSafeLine(const SignalSafeLine&) = delete;
    SignalSafeLine& operator=(const SignalSafeLine&) = delete;

    void Append(const char* inText) noexcept { text.Append(inText); }
    void AppendNumber(std::uint64_t inNumber) noexcept { text.AppendNumber(inNumber); }
    // UTF-16 text as UTF-8, its control characters (C0, DEL, C1) escaped as "\xHH" and unpaired
    // surrogates as U+FFFD.
    void AppendEscaped(const char16_t* inText, std::size_t inLength) noexcept;

    // The line so far, without its line end.
    const char* Data() const noexcept { return buffer; }
    std::size_t Size() const noexcept { return text.Size(); }

    // Ends the line with CR LF and writes it.
    void WriteToStandardError() noexcept;

private:
    char buffer[8192];
    quorunittesting::host::FixedText text; // leaves room for the line end
};

// Writes the bytes to standard error, whole unless writing fails; usable inside a signal handler.
void WriteToStandardError(const char* inBytes, std::size_t inSize) noexcept;

} // namespace quorun

#pragma once

#include <cstddef>

namespace vaziduze {
namespace detail {

// A console takes text as UTF-16 (ConsoleOutputWindows.cpp): UTF-8 bytes handed to it as bytes
// would show in its code page, and it would see the CR of each CR LF once more from the C
// runtime's translation. Windows only.

// True when the descriptor is open on a console.
bool IsConsole(int inDescriptor) noexcept;

// Writes the UTF-8 text (whole code points) to the console of the descriptor with
// WriteConsoleW, the units as they are, CR LF included. The count of bytes written, or -1 with
// errno set when the console refused the text.
long WriteToConsole(int inDescriptor, const char* inBytes, std::size_t inCount) noexcept;

} // namespace detail
} // namespace vaziduze

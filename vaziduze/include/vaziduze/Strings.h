#pragma once

#include "vaziduze/STLAllocator.h"

#include <string>

namespace vaziduze {

// Text of 16-bit code units (UTF-16), the string type of every name, path and message.
using UTF16String = std::basic_string<char16_t, std::char_traits<char16_t>, STLAllocator<char16_t>>;

// Text of 8-bit code units (UTF-8).
using UTF8String = std::basic_string<char, std::char_traits<char>, STLAllocator<char>>;

} // namespace vaziduze

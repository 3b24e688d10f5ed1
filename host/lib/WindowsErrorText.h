#pragma once

#include <string>

namespace quorunittesting {
namespace host {

// The system's text for a Windows error code, in UTF-8 without its line end or final full stop,
// and the number: "The system cannot find the file specified (error 2)".
std::string WindowsErrorText(unsigned long inError);

} // namespace host
} // namespace quorunittesting

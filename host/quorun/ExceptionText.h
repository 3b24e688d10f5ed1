#pragma once

#include <exception>
#include <string>

namespace quorun {

// What a caught std::exception says, for a diagnostic: its what() text, or a description of the
// exception when what() returns null or throws.
std::string ExceptionText(const std::exception& inError);

// The same for the exception being handled (inside a catch block): also for one that is not a
// std::exception.
std::string CurrentExceptionText();

} // namespace quorun

#pragma once

#include <cstdlib>
#include <functional>

namespace quorun {

// Where settings read environment variables: the value of the variable inName, null when it is
// not set. Tests give a table of their own.
using Environment = std::function<const char*(const char* inName)>;

// The process's own environment.
inline Environment ProcessEnvironment() {
    return [](const char* inName) -> const char* { return std::getenv(inName); };
}

} // namespace quorun

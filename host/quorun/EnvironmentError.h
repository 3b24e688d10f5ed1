#pragma once

#include <stdexcept>
#include <string>

namespace quorun {

// An environment variable, set by the engine that runs quorun and not described by --help,
// that quorun cannot follow; what() says why.
class EnvironmentError : public std::runtime_error {
public:
    explicit EnvironmentError(const std::string& inReason) : std::runtime_error(inReason) {}
};

} // namespace quorun

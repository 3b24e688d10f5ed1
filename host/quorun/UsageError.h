#pragma once

#include <stdexcept>
#include <string>

namespace quorun {

// A command line that quorun cannot make sense of; what() says why.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& inReason) : std::runtime_error(inReason) {}
};

} // namespace quorun

#pragma once

#include <exception>

// A std::exception whose what() returns null.
class BadWhatError : public std::exception {
public:
    const char* what() const noexcept override { return nullptr; }
};

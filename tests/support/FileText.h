#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// The bytes of the file at inPath; empty when it cannot be read.
inline std::string ReadFile(const std::string& inPath) {
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace testsupport

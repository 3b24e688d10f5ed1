#pragma once

// Reading what reached a file descriptor in tests of the standard streams.

#include <cstddef>
#include <string>

#include <unistd.h>

namespace testsupport {

// Every byte that can still be read from inDescriptor, up to its end (or a read error).
inline std::string ReadAll(int inDescriptor) {
    std::string bytes;
    char chunk[4096];
    ssize_t count = 0;
    while ((count = ::read(inDescriptor, chunk, sizeof(chunk))) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
}

} // namespace testsupport

#pragma once

#include <cstddef>

namespace quorun {

// Reading a descriptor of input on this platform (InputDescriptorPosix.cpp,
// InputDescriptorWindows.cpp).
namespace input_descriptor {

// Reads at most inCount bytes once; the count read, 0 at the end, or -1 with errno set.
long ReadSome(int inDescriptor, char* outBytes, std::size_t inCount);
// Waits until a descriptor set to not block has input; false when waiting failed (or the
// platform cannot wait).
bool WaitForInput(int inDescriptor);
// Whether inError tells a read of a descriptor that does not block that no input is there yet.
bool WouldBlock(int inError);

} // namespace input_descriptor
} // namespace quorun

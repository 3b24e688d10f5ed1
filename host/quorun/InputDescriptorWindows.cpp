#include "InputDescriptor.h"

#include <io.h>

namespace quorun {
namespace input_descriptor {

long ReadSome(int inDescriptor, char* outBytes, std::size_t inCount) {
    return _read(inDescriptor, outBytes, static_cast<unsigned>(inCount));
}

// The C runtime's descriptors always block here.
bool WaitForInput(int) {
    return false;
}

bool WouldBlock(int) {
    return false;
}

} // namespace input_descriptor
} // namespace quorun

#pragma once

namespace quorun {

// Flushes the C library's standard output and std::cout, so that what a test body or a module
// wrote with them reaches the operating system in order with the library's own lines. Cheap
// when neither holds anything.
void FlushStandardStreams();

} // namespace quorun

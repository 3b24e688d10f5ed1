#pragma once

#include <string>

namespace testsupport {

// The one mask every comparison of a trace goes through: the C++ tests call it directly, CMake
// and shell scripts through the quorun_trace_mask program. It replaces what differs from run to
// run or from machine to machine, and only where that text has its exact layout:
//   "Elapsed Time: HH:MM:SS[.ffffff] clock ticks.   (N ms)"   -> "Elapsed Time: <time>"
//   "Total Test Time: ..." (the same layout)                   -> "Total Test Time: <time>"
//   "; file: F; line: N; function: "                          -> "; file: <file>; line: <line>;
//   function: " "cannot load module 'M': REASON"                           -> "cannot load module
//   'M': <reason>"
// Text in any other layout, line ends included, stays as written, so a time that lost its
// layout still shows up as a difference.
std::string MaskTrace(const std::string& inTrace);

// Only the measured times, for traces whose locations are part of what a test checks.
std::string MaskTimes(const std::string& inTrace);

} // namespace testsupport

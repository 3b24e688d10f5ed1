#pragma once

#include "quorunittesting/TestFailure.h"

namespace quorunittesting {

// The text of a failure: inMessage "; file: " inFile "; line: " inLine "; function: "
// inFunction. The narrow texts are decoded as UTF-8 where they are well-formed; every other byte
// becomes the unit of its value, so no byte is lost. A null text reads as empty.
UTF16String FailureText(const char* inMessage, const char* inFile, long inLine,
                        const char* inFunction);

} // namespace quorunittesting

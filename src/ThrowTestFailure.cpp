/*
 * Builds the failure text from the message and its source position and throws it, so control never
 * returns to the caller.
 */
#include "FailureText.h"

#include "quorunittesting/TestFailure.h"

namespace quorunittesting {

void ThrowTestFailure(const char* inMessage, const char* inFile, long inLine,
                      const char* inFunction) {
    throw TestFailure(FailureText(inMessage, inFile, inLine, inFunction));
}

} // namespace quorunittesting

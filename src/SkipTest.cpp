#include "RunningTest.h"
#include "SkipRequest.h"

#include "quorunittesting/Testing.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {
namespace detail {

void Skip(const char* inReason, const char* inFile, long inLine, const char* inFunction) {
    // Only the thread that runs the test can end it.
    if (!RunningTest::OnTestThread()) {
        ThrowTestFailure("QUORUN_SKIP outside a running test", inFile, inLine, inFunction);
    }
    throw SkipRequest(vaziduze::utility::AsciiToUTF16(inReason != nullptr ? inReason : ""));
}

} // namespace detail
} // namespace quorunittesting

#include "quorunittesting/TestFailure.h"

#include <vaziduze/Streams.h>

namespace quorunittesting {

namespace {
const char* OrEmpty(const char* inText) {
    return inText != nullptr ? inText : "";
}
} // namespace

void ThrowTestFailure(const char* inMessage, const char* inFile, long inLine,
                      const char* inFunction) {
    vaziduze::oUTF16StringStream text;
    text << OrEmpty(inMessage) << "; file: " << OrEmpty(inFile) << "; line: " << inLine
         << "; function: " << OrEmpty(inFunction);
    text.flush();
    throw TestFailure(text.view());
}

} // namespace quorunittesting

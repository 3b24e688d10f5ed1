/*
 * Collects the written units unchanged in a string in memory; a flush is merely counted.
 */
#include "vaziduze/Streams.h"

namespace vaziduze {

oUTF16StringStream::~oUTF16StringStream() = default;

void oUTF16StringStream::WriteUnits(const char16_t* inUnits, std::size_t inCount) {
    text.append(inUnits, inCount);
}

void oUTF16StringStream::FlushUnits() {
    ++flushCount;
}

} // namespace vaziduze

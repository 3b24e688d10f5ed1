/*
 * Forwards units to target while passing, otherwise collects them in held. Pass and PassFrom call
 * Release before they set passing, so held text goes out ahead of newer text and held is empty
 * while passing.
 */
#include "TraceGate.h"

namespace quorun {

void TraceGate::Pass() {
    Release(0, held.size());
    passing = true;
}

void TraceGate::PassFrom(const vaziduze::UTF16String& inLast) {
    if (EndsWith(inLast)) {
        Release(held.size() - inLast.size(), inLast.size());
    } else {
        Release(0, held.size());
    }
    passing = true;
}

bool TraceGate::ReleaseWithout(const vaziduze::UTF16String& inEnd) {
    const bool endsWith = EndsWith(inEnd);
    // With "abcd" held and "cd" as inEnd, "ab" goes on.
    Release(0, endsWith ? held.size() - inEnd.size() : held.size());
    passing = false;
    return endsWith;
}

bool TraceGate::EndsWith(const vaziduze::UTF16String& inEnd) const {
    // The size check comes first because the unsigned subtraction would wrap.
    return held.size() >= inEnd.size() &&
           held.compare(held.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

void TraceGate::Release(std::size_t inStart, std::size_t inCount) {
    if (inCount != 0) {
        target.write(held.data() + inStart, inCount).flush();
    }
    held.clear();
}

void TraceGate::WriteUnits(const char16_t* inUnits, std::size_t inCount) {
    if (passing) {
        target.write(inUnits, inCount);
    } else {
        held.append(inUnits, inCount);
    }
}

void TraceGate::FlushUnits() {
    if (passing) {
        target.flush();
    }
}

} // namespace quorun

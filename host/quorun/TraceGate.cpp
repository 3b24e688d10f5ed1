#include "TraceGate.h"

namespace quorun {

void TraceGate::Pass() {
    mode = Mode::Pass;
    ReleaseHeld(held.size());
}

bool TraceGate::ReleaseWithout(const vaziduze::UTF16String& inEnd) {
    const bool endsWith = held.size() >= inEnd.size() &&
                          held.compare(held.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
    ReleaseHeld(endsWith ? held.size() - inEnd.size() : held.size());
    held.clear();
    mode = Mode::Drop;
    return endsWith;
}

void TraceGate::ReleaseHeld(std::size_t inCount) {
    if (inCount != 0) {
        target.write(held.data(), inCount).flush();
    }
    held.clear();
}

void TraceGate::WriteUnits(const char16_t* inUnits, std::size_t inCount) {
    if (mode == Mode::Pass) {
        target.write(inUnits, inCount);
    } else if (mode == Mode::Hold) {
        held.append(inUnits, inCount);
    }
}

void TraceGate::FlushUnits() {
    if (mode == Mode::Pass) {
        target.flush();
    }
}

} // namespace quorun

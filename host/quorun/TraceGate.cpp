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
    Release(0, endsWith ? held.size() - inEnd.size() : held.size());
    passing = false;
    return endsWith;
}

bool TraceGate::EndsWith(const vaziduze::UTF16String& inEnd) const {
    return held.size() >= inEnd.size() &&
           held.compare(held.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

void TraceGate::Release(std::size_t inStart, std::size_t inCount) {
    const std::size_t end = inStart + inCount;
    std::size_t from = inStart;
    for (const std::size_t flushed : flushes) {
        if (flushed > from && flushed < end) {
            target.write(held.data() + from, flushed - from).flush();
            from = flushed;
        }
    }
    if (from < end) {
        target.write(held.data() + from, end - from).flush();
    }
    held.clear();
    flushes.clear();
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
    } else if (!held.empty() && (flushes.empty() || flushes.back() != held.size())) {
        flushes.push_back(held.size());
    }
}

} // namespace quorun

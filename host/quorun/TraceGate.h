#pragma once

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

namespace quorun {

// The trace stream of a run taken in passes: what reaches the real trace is chosen as it is
// written. It drops text (the heading of a later pass), passes it on (a case's "Running: "
// line and body), or holds it back until it is known whether the text is a case's log or the
// end of a pass (its summary).
class TraceGate : public vaziduze::UTF16OutputStream {
public:
    // inTarget: not owned, must outlive the gate.
    explicit TraceGate(vaziduze::UTF16OutputStream& inTarget) : target(inTarget) {}

    // What comes is dropped; what is held stays held.
    void Drop() noexcept { mode = Mode::Drop; }
    // What is held goes on, then what comes follows it, flushed as it is.
    void Pass();
    // What comes is held back.
    void Hold() noexcept { mode = Mode::Hold; }
    // Ends a pass: the held text goes on, without inEnd when it ends with it, and the gate
    // drops what comes. Returns whether it ended with inEnd.
    bool ReleaseWithout(const vaziduze::UTF16String& inEnd);

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    enum class Mode { Drop, Pass, Hold };

    void ReleaseHeld(std::size_t inCount);

    vaziduze::UTF16OutputStream& target;
    Mode mode = Mode::Pass;
    vaziduze::UTF16String held;
};

} // namespace quorun

#pragma once

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

namespace quorun {

// The trace stream of a run taken in passes: what reaches the real trace is chosen as it is
// written. It passes text on (a case's "Running: " line and what its body writes), or holds it
// back until it is known whether it belongs to the run's trace: a case's log does, the heading
// of a later pass and the end of a pass (its summary) do not.
class TraceGate : public vaziduze::UTF16OutputStream {
public:
    // inTarget: not owned, must outlive the gate.
    explicit TraceGate(vaziduze::UTF16OutputStream& inTarget) : target(inTarget) {}

    // What is held goes on, then what comes follows it, flushed as it is.
    void Pass();
    // Like Pass, but of what is held only inLast goes on, when the held text ends with it;
    // the rest is dropped.
    void PassFrom(const vaziduze::UTF16String& inLast);
    // What comes is held back.
    void Hold() noexcept { passing = false; }
    // Ends a pass that showed nothing of its own (it ran no case): the held text is dropped and
    // the gate holds what comes.
    void Discard() noexcept {
        held.clear();
        passing = false;
    }
    // Ends a pass: the held text goes on, without inEnd when it ends with it, and the gate
    // holds what comes. Returns whether it ended with inEnd.
    bool ReleaseWithout(const vaziduze::UTF16String& inEnd);

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    bool EndsWith(const vaziduze::UTF16String& inEnd) const;
    // Hands the inCount units of the held text from inStart on to the target; drops the rest.
    void Release(std::size_t inStart, std::size_t inCount);

    vaziduze::UTF16OutputStream& target;
    bool passing = true;
    vaziduze::UTF16String held;
};

} // namespace quorun

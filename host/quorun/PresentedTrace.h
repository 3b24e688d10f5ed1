#pragma once

#include <quorunittesting/RunObserver.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <cstdint>
#include <vector>

namespace quorun {

// The trace as quorun shows it to a person: a stream in front of standard output that passes
// the library's text on, flush by flush, and cuts it at the run observer's events. The library
// flushes after each line of a heading or summary, after each "Running: " line and after each
// log, and a case's events come between its "Running: " line and its log; so each flushed piece
// is known for what it is without reading it.
// - Brief: a run shows its heading, the "Running: " line and log of every case that did not
//   pass, and its summary. A passed case is left out, unless its body wrote to the trace: its
//   "Running: " line then comes first, so that the text stands under its case.
// - Colour: ANSI red on the outcome lines of a case that failed (its log's lines after the
//   elapsed time), and on the summary's failed count when it is not 0, "    Failed tests:" and
//   the failed paths; green on a failed count of 0. The colour ends before each CR LF.
// Outside a run everything passes on unchanged.
class PresentedTrace : public vaziduze::UTF16OutputStream {
public:
    // inOut (not owned) receives the text and must outlive this stream.
    PresentedTrace(vaziduze::UTF16OutputStream& inOut, bool inBrief, bool inColour);
    ~PresentedTrace() override;

    // The progress line to clear before anything is shown (not owned; null: none).
    void SetProgress(class ProgressLine* inProgress) noexcept { progress = inProgress; }

    void BeginRun();
    void EndRun();
    void CaseStarted();
    void CaseEnded(const quorunittesting::TestCaseResult& inResult);

protected:
    void WriteUnits(const char16_t* inUnits, std::size_t inCount) override;
    void FlushUnits() override;

private:
    enum class Phase {
        Idle,         // no run: everything passes on
        BetweenCases, // heading, "Running: " lines, the summary
        InCase,       // what the body writes
        AfterCase,    // the case's log comes next
    };

    void Emit(const vaziduze::UTF16String& inText);
    void EmitAnnouncement();
    void EmitLog(const vaziduze::UTF16String& inLog);
    // The pieces held since the last case: its summary (with, before it, what the library
    // wrote after the last log), the failed count and paths coloured.
    void EmitSummary();
    // inText with each of its lines from inFirstLine up to (not including) inEndLine in the
    // colour inColour (an escape sequence), which ends before the line's CR LF.
    static vaziduze::UTF16String Coloured(const vaziduze::UTF16String& inText,
                                          std::size_t inFirstLine, std::size_t inEndLine,
                                          const char16_t* inColour);

    vaziduze::UTF16OutputStream& out;
    class ProgressLine* progress = nullptr;
    const bool brief;
    const bool colour;
    Phase phase = Phase::Idle;
    vaziduze::UTF16String pending;           // written since the last flush
    std::vector<vaziduze::UTF16String> held; // pieces since the last case's log
    vaziduze::UTF16String announcement;      // the running case's "Running: " line
    bool caseShown = false;                  // the running case's announcement is out
    bool casePassed = true;  // brief mode shows every case that did not pass, skipped ones too
    bool caseFailed = false; // and colours the outcome of those that failed
    std::int64_t failedCount = 0;
};

} // namespace quorun

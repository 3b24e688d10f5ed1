#pragma once

#include "CaseSelection.h"
#include "RunChoices.h"
#include "TryObserver.h"

#include <quorunittesting/RunObserver.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorun {

class TraceGate;

// The counts of one run as its summary shows them.
struct ChosenRunOutcome {
    bool completed = false; // false when the run was left by an exception
    std::int64_t runCount = 0;
    std::int64_t failedCount = 0;
    // The cases the run selected before sharding (of its first pass).
    std::uint64_t selectedCount = 0;
};

// One run of a "test.run" or "test.case" line with the session's choices: a limit on its
// failed cases, and its failed cases tried again.
//
// A case that fails (a TestFailure that does not stop the run) with tries left stops the pass
// over the tree right after it; the case is then run on its own, by its position among the
// cases the run selects, in a pass of its own (a fresh object, fixture and all, as in every
// pass), until a try passes or none is left, and a further pass goes on from the case after
// it. Each pass is one run of the library's kind, with the session's case selection as its
// filter and this object as its observer, so the passes run wherever runs run (in this process
// or in workers that take cases by their position): they are given as a function. The trace
// reads as one run: the first pass's heading, every try's block in order, one summary that
// counts each case once, by its last try (the total time is that of every try); the stop that
// ended a pass early and the heading and summary of each pass are held back. A case that
// passes on a later try is named on the error stream ("quorun: root.X passed on try 2 of 3
// (flaky)"); its failed tries go to the next observer as retried.
class ChosenRun : private quorunittesting::RunObserver {
public:
    // Runs one run of the line, writing its trace on inTrace.
    using Pass = std::function<void(vaziduze::UTF16OutputStream& inTrace)>;

    // None of the references is owned; all must outlive the object. inSelection is begun for
    // the run (BeginRun, BeginExactRun) by the caller and is the driver's filter; inNext is told
    // of every case.
    ChosenRun(const RunChoices& inChoices, CaseSelection& inSelection, TryObserver& inNext,
              vaziduze::UTF16OutputStream& inTrace, vaziduze::UTF16OutputStream& inErrors);

    // Runs the run; an exception from a pass leaves it, with the trace written so far.
    ChosenRunOutcome Run(const Pass& inPass);

private:
    // The cases of one pass, or of the whole run, as a summary counts them.
    struct Counts {
        std::int64_t runCount = 0;
        std::vector<vaziduze::UTF16String> failedPaths;
        std::int64_t microseconds = 0;

        void Add(const quorunittesting::TestCaseResult& inResult);
        // The summary's text as the library writes it after a run of these cases, with the
        // empty line before it.
        vaziduze::UTF16String SummaryText() const;
    };

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const quorunittesting::TestCaseResult& inResult) override;
    void LateFailure(std::u16string_view inText) override { next.LateFailure(inText); }

    // Runs one pass through the gate. The first pass's heading goes on, a later one's does not;
    // the summary of the last pass of a run that had only one goes on.
    void RunPass(const Pass& inPass, bool inFirst);
    // Ends a pass that an exception left.
    void EndFailedPass() noexcept;
    // Tries the case at inPosition again until a try passes, none is left or the run stops.
    void RetryCase(const Pass& inPass, std::uint64_t inPosition);
    void RecordFinal(const quorunittesting::TestCaseResult& inResult);

    RunChoices choices;
    CaseSelection& selection;
    TryObserver& next;
    vaziduze::UTF16OutputStream& trace;
    vaziduze::UTF16OutputStream& errors;

    TraceGate* gate = nullptr; // the gate of the passes, while there is one
    bool firstPass = true;
    std::size_t startedInPass = 0; // the cases of this pass started so far
    unsigned currentTry = 1;
    bool retryPending = false; // this pass was stopped to try its last case again
    std::uint64_t retryPosition = 0;
    bool stopped = false;
    // The case that passed on a later try, and on which.
    vaziduze::UTF16String flakyPath;
    unsigned flakyTry = 0;
    std::uint64_t failures = 0;
    Counts run;
    Counts pass;
};

} // namespace quorun

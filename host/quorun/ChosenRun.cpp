/*
 * Carries one run through as a chain of passes over the tree, steered by what the observer
 * callbacks leave behind. While a pass runs, TestCaseStarted and TestCaseEnded open and close the
 * gate, count the case and may set retryPending and stop the context; once the pass returns,
 * RunPass or RetryCase trims the held text and Run picks the next pass. Pass counts start afresh
 * with each gated pass, while the run counts grow across them. Without retries there is no gate,
 * so both callbacks test it for null before use.
 */
#include "ChosenRun.h"

#include "LineOutput.h"
#include "TraceGate.h"

#include <quorunittesting/TestDriver.h>

#include <string>

namespace quorun {

namespace {

using quorunittesting::TestCaseResult;
using quorunittesting::TestOutcomeKind;

// A skipped case was run and did not fail.
bool Failed(TestOutcomeKind inKind) {
    // Every other kind counts as failed, including those TestCaseEnded does not try again, since
    // it repeats only Failure.
    return inKind != TestOutcomeKind::Passed && inKind != TestOutcomeKind::Skipped;
}
using vaziduze::UTF16String;

// What the runner writes after the log of a case that stopped the run.
const UTF16String kTerminated = u"Test sequence terminated!\r\n";

UTF16String Number(std::uint64_t inNumber) {
    const std::string digits = std::to_string(inNumber);
    return UTF16String(digits.begin(), digits.end());
}

// Makes an owned copy, because failed and flaky paths are kept after the callback that handed over
// the view.
UTF16String Text(std::u16string_view inText) {
    return UTF16String(inText.data(), inText.size());
}

// The "Running: " line of the case inQualifiedPath.
UTF16String RunningLine(std::u16string_view inQualifiedPath) {
    // Only the part up to the first dot is cut: "root.Math.Add" gives "Running: Math.Add", and a
    // path without a dot is used whole.
    const std::size_t separator = inQualifiedPath.find(u'.');
    return u"Running: " +
           Text(separator == std::u16string_view::npos ? inQualifiedPath
                                                       : inQualifiedPath.substr(separator + 1)) +
           u"\r\n";
}

// The context's observer for as long as a run lasts, and its trace stream inTrace again
// afterwards, whichever stream the passes set.
class ObserverScope {
public:
    // The old observer is read in the initializer list, before the body replaces it.
    ObserverScope(quorunittesting::RunObserver& inObserver, vaziduze::UTF16OutputStream& inTrace)
        : context(quorunittesting::TestDriver::Instance()->Context()), trace(inTrace),
          previous(context.Observer()) {
        context.SetRunObserver(&inObserver);
    }
    // Runs after the gate inside Run is gone, on an exception too, so that the context does not
    // keep a trace stream that no longer exists.
    ~ObserverScope() {
        context.SetRunObserver(previous);
        context.SetTraceOut(trace);
    }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

private:
    // Must stay declared before previous, whose initializer reads through it.
    quorunittesting::TestContext& context;
    vaziduze::UTF16OutputStream& trace;
    quorunittesting::RunObserver* previous;
};

} // namespace

// Leaves the time out: TestCaseEnded adds it separately, because the run's total takes in every
// try but its count only the last one.
void ChosenRun::Counts::Add(const TestCaseResult& inResult) {
    ++runCount;
    if (Failed(inResult.kind)) {
        failedPaths.push_back(Text(inResult.qualifiedPath));
    }
}

// Replays the counts into a context of its own that traces into a string, so the driver's context
// stays untouched. The result serves both as the ending the gate leaves out and as the joined
// summary Run writes.
UTF16String ChosenRun::Counts::SummaryText() const {
    quorunittesting::TestContext context;
    vaziduze::oUTF16StringStream text;
    context.SetTraceOut(text);
    const UTF16String passed;
    // Starts at the number of failures to add just the rest: 5 cases with 2 failed give 3 passes
    // here. Skipped cases are among them.
    for (auto count = static_cast<std::int64_t>(failedPaths.size()); count < runCount; ++count) {
        context.AddPassedTest(passed);
    }
    for (const UTF16String& failed : failedPaths) {
        context.AddFailedTest(failed);
    }
    context.AddDuration(boost::posix_time::microseconds(microseconds));
    text << u"\r\n";
    context.Summary();
    return text.str();
}

ChosenRun::ChosenRun(const RunChoices& inChoices, CaseSelection& inSelection, TryObserver& inNext,
                     vaziduze::UTF16OutputStream& inTrace, vaziduze::UTF16OutputStream& inErrors)
    : choices(inChoices), selection(inSelection), next(inNext), trace(inTrace), errors(inErrors) {}

ChosenRunOutcome ChosenRun::Run(const Pass& inPass) {
    ChosenRunOutcome outcome;
    // With no choice in force this object is not installed as observer, so its own counts stay
    // empty and the driver's outcome is used instead.
    if (!choices.ChangesRuns()) {
        inPass(trace);
        const quorunittesting::RunOutcome plain =
            quorunittesting::TestDriver::Instance()->LastRunOutcome();
        outcome.completed = plain.completed;
        outcome.runCount = plain.runCount;
        outcome.failedCount = plain.failedCount;
        outcome.selectedCount = selection.SelectedCount();
        return outcome;
    }
    const ObserverScope scope(*this, trace);
    if (choices.retries == 0) {
        inPass(trace);
        outcome.selectedCount = selection.SelectedCount();
    } else {
        TraceGate passGate(trace);
        gate = &passGate;
        // Must be on before the first pass, as TestCaseEnded looks up a failed case's position in
        // the recorded list.
        selection.RecordTaken(true);
        try {
            RunPass(inPass, true);
            // Read before any retry begins a new pass on the same selection.
            outcome.selectedCount = selection.SelectedCount();
            bool severalPasses = false;
            while (retryPending) {
                severalPasses = true;
                // Copied because a retry that fails again writes retryPosition anew.
                const std::uint64_t position = retryPosition;
                RetryCase(inPass, position);
                // Set when the failure limit or an interrupt ended the run; no further pass may
                // then start.
                if (stopped) {
                    break;
                }
                // If the case at position 6 failed, its retries run alone and this pass resumes at
                // 7.
                selection.BeginPassFrom(position + 1);
                RunPass(inPass, false);
            }
            // A single pass has already let its own summary through; after several, each was held
            // back and this one stands for all.
            if (severalPasses) {
                trace << run.SummaryText();
                trace.flush();
            }
        } catch (...) {
            // The gate is a local of this block, so the pointer must be cleared on this way out as
            // well.
            selection.RecordTaken(false);
            gate = nullptr;
            throw;
        }
        selection.RecordTaken(false);
        gate = nullptr;
    }
    // A run cut short by the failure limit or an interrupt also counts as completed; only an
    // exception skips this.
    outcome.completed = true;
    outcome.runCount = run.runCount;
    outcome.failedCount = static_cast<std::int64_t>(run.failedPaths.size());
    return outcome;
}

void ChosenRun::RunPass(const Pass& inPass, bool inFirst) {
    pass = Counts();
    retryPending = false;
    currentTry = 1;
    firstPass = inFirst;
    startedInPass = 0;
    if (inFirst) {
        gate->Pass();
    } else {
        gate->Hold();
    }
    try {
        inPass(*gate);
    } catch (...) {
        EndFailedPass();
        throw;
    }
    if (!inFirst && startedInPass == 0) {
        // Nothing left to run: only its heading and summary were written.
        gate->Discard();
    } else if (retryPending) {
        // Stopped to try its last case again: the stop is this run's own.
        gate->ReleaseWithout(kTerminated + pass.SummaryText());
    } else {
        // An empty text keeps the first pass's summary, while a later pass drops its own because
        // Run writes the joined one.
        gate->ReleaseWithout(inFirst ? UTF16String() : pass.SummaryText());
    }
}

void ChosenRun::EndFailedPass() noexcept {
    // What it wrote goes on as it is, but for the heading of a later pass that ran no case.
    if (!firstPass && startedInPass == 0) {
        gate->Discard();
    } else {
        try {
            gate->ReleaseWithout(UTF16String());
        } catch (...) {
            gate->Discard(); // the first error is the one that counts
        }
    }
}

void ChosenRun::RetryCase(const Pass& inPass, std::uint64_t inPosition) {
    const unsigned tries = choices.retries + 1;
    // The pass that failed was try 1, so 2 retries give tries 2 and 3.
    for (unsigned attempt = 2; attempt <= tries; ++attempt) {
        selection.BeginPassOf(inPosition);
        pass = Counts();
        retryPending = false;
        currentTry = attempt;
        firstPass = false;
        startedInPass = 0;
        gate->Hold();
        try {
            inPass(*gate);
        } catch (...) {
            EndFailedPass();
            throw;
        }
        if (startedInPass == 0) {
            gate->Discard();
        } else {
            // A try that will be repeated was stopped by TestCaseEnded, so its log ends with the
            // termination line before the summary.
            gate->ReleaseWithout((retryPending ? kTerminated : UTF16String()) + pass.SummaryText());
        }
        if (flakyTry != 0) {
            // After the passing try's log.
            WriteDiagnostic(errors, flakyPath + u" passed on try " + Number(flakyTry) + u" of " +
                                        Number(tries) + u" (flaky)");
            // Cleared so that a later case is not reported with this one's result.
            flakyTry = 0;
        }
        if (!retryPending) {
            break;
        }
    }
    retryPending = false;
}

void ChosenRun::TestCaseStarted(std::u16string_view inQualifiedPath) {
    if (gate != nullptr) {
        // What is held is the log of the case before, or the heading of a later pass, which
        // stays off the trace; the case's "Running: " line goes on either way.
        if (startedInPass == 0 && !firstPass) {
            gate->PassFrom(RunningLine(inQualifiedPath));
        } else {
            gate->Pass();
        }
    }
    // Counted after the gate was chosen, so the first case of a pass still sees 0 above.
    ++startedInPass;
    next.TestCaseStarted(inQualifiedPath);
}

void ChosenRun::TestCaseEnded(const TestCaseResult& inResult) {
    quorunittesting::TestContext& context = quorunittesting::TestDriver::Instance()->Context();
    const unsigned tries = choices.retries + 1;
    // A case that stopped the context itself, or after which the next observer wants to stop, is
    // final even with tries left.
    const bool again = inResult.kind == TestOutcomeKind::Failure && currentTry < tries &&
                       !context.ShouldStop() && !next.StopsAfterThisCase();
    if (again) {
        const UTF16String note = Text(inResult.qualifiedPath) + u" try " + Number(currentTry) +
                                 u" of " + Number(tries) + u": " + Text(inResult.text);
        next.TestCaseRetried(inResult, std::u16string_view(note.data(), note.size()));
    } else {
        next.TestCaseEnded(inResult);
    }
    // Held from here on, so that whatever the runner writes next can still be left out.
    if (gate != nullptr) {
        gate->Hold();
    }
    pass.Add(inResult);
    pass.microseconds += inResult.elapsedMicroseconds;
    run.microseconds += inResult.elapsedMicroseconds;
    // The next observer may have stopped the run (an interrupt): then this try is the last.
    if (again && !context.ShouldStop()) {
        retryPending = true;
        const std::vector<std::uint64_t>& taken = selection.Taken();
        // The count is one ahead of the index: the third case started is taken[2]. A list shorter
        // than that falls back on the selection's current position.
        retryPosition =
            startedInPass <= taken.size() ? taken[startedInPass - 1] : selection.CurrentPosition();
        // This stop only ends the pass. Returning here keeps the try out of the run's counts and
        // leaves stopped unset, so the retry goes ahead.
        context.Stop();
        return;
    }
    RecordFinal(inResult);
    stopped = stopped || context.ShouldStop();
}

void ChosenRun::RecordFinal(const TestCaseResult& inResult) {
    run.Add(inResult);
    if (Failed(inResult.kind)) {
        ++failures;
        // Counts final failures only: with a limit of 3 the third stops the run, and tries that
        // are repeated do not add to it. TestCaseEnded reads the stop right after this call.
        if (choices.maxFailures != 0 && failures == choices.maxFailures) {
            quorunittesting::TestDriver::Instance()->Context().Stop();
        }
    } else if (currentTry > 1) {
        flakyPath = Text(inResult.qualifiedPath);
        flakyTry = currentTry;
    }
}

} // namespace quorun

#include "ChosenRun.h"

#include "LineOutput.h"
#include "TraceGate.h"

#include <quorunittesting/TestDriver.h>

#include <string>

namespace quorun {

namespace {

using quorunittesting::TestCaseResult;
using quorunittesting::TestOutcomeKind;
using vaziduze::UTF16String;

UTF16String Number(std::uint64_t inNumber) {
    const std::string digits = std::to_string(inNumber);
    return UTF16String(digits.begin(), digits.end());
}

// The driver's filter and the context's observer for as long as a run lasts.
class ChosenScope {
public:
    // The trace stream is inTrace again afterwards, whichever stream the passes set.
    ChosenScope(quorunittesting::TestFilter& inFilter, quorunittesting::RunObserver& inObserver,
                vaziduze::UTF16OutputStream& inTrace)
        : driver(*quorunittesting::TestDriver::Instance()), trace(inTrace),
          previousFilter(driver.Filter()), previousObserver(driver.Context().Observer()) {
        driver.SetFilter(&inFilter);
        driver.Context().SetRunObserver(&inObserver);
    }
    ~ChosenScope() {
        driver.Context().SetRunObserver(previousObserver);
        driver.SetFilter(previousFilter);
        driver.Context().SetTraceOut(trace);
    }
    ChosenScope(const ChosenScope&) = delete;
    ChosenScope& operator=(const ChosenScope&) = delete;

private:
    quorunittesting::TestDriver& driver;
    vaziduze::UTF16OutputStream& trace;
    quorunittesting::TestFilter* previousFilter;
    quorunittesting::RunObserver* previousObserver;
};

} // namespace

void ChosenRun::Counts::Add(const TestCaseResult& inResult) {
    ++runCount;
    if (inResult.kind != TestOutcomeKind::Passed) {
        failedPaths.emplace_back(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
    }
}

UTF16String ChosenRun::Counts::SummaryText() const {
    quorunittesting::TestContext context;
    vaziduze::oUTF16StringStream text;
    context.SetTraceOut(text);
    const UTF16String passed;
    for (std::int64_t count = static_cast<std::int64_t>(failedPaths.size()); count < runCount;
         ++count) {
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
    const ChosenScope scope(*this, *this, trace);
    if (choices.retries == 0) {
        inPass(trace);
        outcome.selectedCount = selection.SelectedCount();
    } else {
        TraceGate passGate(trace);
        gate = &passGate;
        RunPass(inPass, passGate, true);
        outcome.selectedCount = selection.SelectedCount();
        bool severalPasses = false;
        while (retryPending && !stopped) {
            severalPasses = true;
            const std::uint64_t position = selection.CurrentPosition();
            RetryCase(inPass, passGate, position);
            if (stopped) {
                break;
            }
            selection.BeginPassFrom(position + 1);
            passGate.Drop();
            RunPass(inPass, passGate, false);
        }
        if (severalPasses) {
            trace << run.SummaryText();
            trace.flush();
        }
        gate = nullptr;
    }
    outcome.completed = true;
    outcome.runCount = run.runCount;
    outcome.failedCount = static_cast<std::int64_t>(run.failedPaths.size());
    return outcome;
}

void ChosenRun::RunPass(const Pass& inPass, TraceGate& inGate, bool inKeepSummary) {
    pass = Counts();
    retryPending = false;
    currentTry = 1;
    try {
        inPass(inGate);
    } catch (...) {
        inGate.ReleaseWithout(UTF16String());
        gate = nullptr;
        throw;
    }
    // A pass that ends on a case to try again keeps its summary off the trace as well.
    inGate.ReleaseWithout(inKeepSummary && !retryPending ? UTF16String() : pass.SummaryText());
}

void ChosenRun::RetryCase(const Pass& inPass, TraceGate& inGate, std::uint64_t inPosition) {
    const unsigned tries = choices.retries + 1;
    for (unsigned attempt = 2; attempt <= tries; ++attempt) {
        selection.BeginPassOf(inPosition);
        inGate.Drop();
        pass = Counts();
        retryPending = false;
        currentTry = attempt;
        try {
            inPass(inGate);
        } catch (...) {
            inGate.ReleaseWithout(UTF16String());
            gate = nullptr;
            throw;
        }
        inGate.ReleaseWithout(pass.SummaryText());
        if (flakyTry != 0) {
            // After the passing try's log.
            WriteDiagnostic(errors, flakyPath + u" passed on try " + Number(flakyTry) + u" of " +
                                        Number(tries) + u" (flaky)");
            flakyTry = 0;
        }
        if (!retryPending) {
            break;
        }
    }
    retryPending = false;
}

bool ChosenRun::Accepts(const UTF16String& inQualifiedPath) {
    if (!selection.Accepts(inQualifiedPath)) {
        return false;
    }
    if (gate != nullptr) {
        gate->Pass();
    }
    return true;
}

void ChosenRun::TestCaseStarted(std::u16string_view inQualifiedPath) {
    next.TestCaseStarted(inQualifiedPath);
}

void ChosenRun::TestCaseEnded(const TestCaseResult& inResult) {
    quorunittesting::TestContext& context = quorunittesting::TestDriver::Instance()->Context();
    const unsigned tries = choices.retries + 1;
    const bool again =
        inResult.kind == TestOutcomeKind::Failure && currentTry < tries && !context.ShouldStop();
    if (again) {
        const UTF16String note =
            UTF16String(inResult.qualifiedPath.data(), inResult.qualifiedPath.size()) + u" try " +
            Number(currentTry) + u" of " + Number(tries) + u": " +
            UTF16String(inResult.text.data(), inResult.text.size());
        next.TestCaseRetried(inResult, std::u16string_view(note.data(), note.size()));
    } else {
        next.TestCaseEnded(inResult);
    }
    if (gate != nullptr) {
        gate->Hold();
    }
    pass.Add(inResult);
    pass.microseconds += inResult.elapsedMicroseconds;
    run.microseconds += inResult.elapsedMicroseconds;
    if (again && !context.ShouldStop()) {
        retryPending = true;
        selection.EndPassAfterCurrent();
    } else {
        RecordFinal(inResult);
    }
    stopped = stopped || context.ShouldStop();
}

void ChosenRun::RecordFinal(const TestCaseResult& inResult) {
    run.Add(inResult);
    if (inResult.kind != TestOutcomeKind::Passed) {
        ++failures;
        if (choices.maxFailures != 0 && failures == choices.maxFailures) {
            quorunittesting::TestDriver::Instance()->Context().Stop();
        }
    } else if (currentTry > 1) {
        flakyPath.assign(inResult.qualifiedPath.data(), inResult.qualifiedPath.size());
        flakyTry = currentTry;
    }
}

} // namespace quorun

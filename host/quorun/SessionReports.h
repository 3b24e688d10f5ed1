#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/JUnitReport.h>
#include <quorunittesting/host/JsonLinesReport.h>
#include <quorunittesting/host/TapReport.h>

#include "FailureAnnotations.h"
#include "PresentedTrace.h"
#include "ProgressLine.h"
#include "SlowestCases.h"

#include <vaziduze/Streams.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorun {

class HostSettings;

// The reports of a session, each one optional: the files (JUnit XML, JSON Lines events, TAP)
// and, on the error stream, the slowest cases of each run and an annotation for each failed
// case. Told of every run and test case as one observer; the files are finished together, at
// the session's end or from the run monitor's handlers when the process ends under them.
class SessionReports : public quorunittesting::RunObserver {
public:
    // Opens the files the settings name. Throws std::runtime_error naming the file and why when
    // a report cannot be written there, or when two reports name one file.
    // inErrors (not owned) is the error stream, which must outlive the reports.
    SessionReports(const HostSettings& inSettings, vaziduze::UTF16OutputStream& inErrors);
    SessionReports(const SessionReports&) = delete;
    SessionReports& operator=(const SessionReports&) = delete;
    ~SessionReports() override;

    bool Empty() const noexcept {
        return !junit && !json && !tap && !slowest && !annotations && !progress &&
               presentation == nullptr;
    }
    // Whether the next run should be told how many cases it will run (SetRunTotal), for the
    // progress line.
    bool WantsRunTotal() const noexcept { return static_cast<bool>(progress); }
    void SetRunTotal(std::uint64_t inTotal) noexcept { runTotal = inTotal; }
    // How many workers hold cases, for the progress line of runs spread over workers (see
    // ProgressLine::SetBusyWorkers); empty: none. Cleared before what it asks goes.
    void SetBusyWorkers(std::function<unsigned()> inBusy) {
        if (progress) {
            progress->SetBusyWorkers(std::move(inBusy));
        }
    }
    // The trace as shown to a person, told where runs and cases begin and end (not owned;
    // null: none). It must outlive the reports.
    void SetPresentation(PresentedTrace* inPresentation) noexcept;
    // The session's modules, whose files the listed cases and the annotations of failures
    // without a place name (not owned; null: none). Clear it before the modules go.
    void SetModules(const quorunittesting::host::ModuleSet* inModules) noexcept;
    // Whether the JSON event stream is written (test.cases then adds "case-listed" events).
    bool HasEvents() const noexcept { return static_cast<bool>(json); }

    // A run of the path inPath (as given) begins, or ends: inCompleted is false when it ended
    // with an exception.
    void BeginRun(std::u16string_view inPath);
    void EndRun(bool inCompleted) noexcept;
    // A case of a listing ("case-listed" in the event stream, with the file of the module that
    // registered its top-level test).
    void CaseListed(std::u16string_view inQualifiedPath);

    // The next case that does not pass ended its isolated worker as the host's kind inKind
    // says (Signal, Exit, Timeout): the JUnit report makes it an error of that type, the event
    // stream and the TAP report give it that outcome.
    void SetNextOutcome(quorunittesting::host::CaseOutcomeKind inKind) noexcept {
        if (junit) {
            junit->SetNextOutcome(inKind);
        }
        if (json) {
            json->SetNextOutcome(inKind);
        }
        if (tap) {
            tap->SetNextOutcome(inKind);
        }
    }
    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const quorunittesting::TestCaseResult& inResult) override;
    // Instead of TestCaseEnded: the try inResult failed and the case runs again. The JUnit
    // report keeps inNote, the event stream ends the try's case-started with its outcome; the
    // other reports tell only of the try that ends the case.
    void TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                         std::u16string_view inNote);

    // Closes every report; the session ends with inStatus.
    // Takes the progress line off the terminal, when it is shown.
    void ClearProgress() noexcept;
    void Finish(int inStatus) noexcept;
    // Finishes every report after the process was ended under the running test: inType is the
    // host's outcome kind ("signal", "exit", "timeout", "exception"), inMessage its text, and
    // inStatus the status the process ends with. Write calls only: safe in a signal handler.
    void Abort(const char* inType, const char* inMessage, int inStatus) noexcept;

    // "cannot write the report 'FILE': REASON" for the first report whose writes failed; empty
    // when none did.
    std::string FirstError() const;

private:
    const quorunittesting::host::ModuleSet* modules = nullptr;
    PresentedTrace* presentation = nullptr;
    std::uint64_t runTotal = 0;
    long long runCases = 0;  // the cases of the open run that ended
    long long runFailed = 0; // of them, those that failed
    std::unique_ptr<quorunittesting::host::JUnitReport> junit;
    std::unique_ptr<quorunittesting::host::JsonLinesReport> json;
    std::unique_ptr<quorunittesting::host::TapReport> tap;
    std::unique_ptr<SlowestCases> slowest;
    std::unique_ptr<FailureAnnotations> annotations;
    std::unique_ptr<ProgressLine> progress;
};

} // namespace quorun

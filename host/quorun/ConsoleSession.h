#pragma once

#include "CaseSelection.h"
#include "ChosenRun.h"
#include "ExitStatus.h"
#include "RunChoices.h"

#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/JUnitReport.h>

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <functional>
#include <string>

namespace quorun {

class CasesFile;
class RunMonitor;
class SessionReports;

// Executes console lines: the built-in lines "help", "exit", "test.case" and "test.cases", and
// every command registered with the console. Whatever a line holds, the session reports it and
// stays usable: an unknown command or an error escaping a command gets one line on the error
// stream and records a host error; a run that ran a failing test records failed tests, one that
// selected nothing records that. Runs ("test.run", "test.case") go through the session's case
// selection, which adds the exact path and the shard; listings show every selected case.
class ConsoleSession {
public:
    enum class Next { Continue, Exit };

    // None of the six is owned; all must outlive the session. inReport, when not null, is told
    // where every run begins and ends.
    ConsoleSession(vaziduze::UTF16OutputStream& inReply, vaziduze::UTF16OutputStream& inErrors,
                   ExitStatus& inStatus, RunMonitor& inMonitor, CaseSelection& inSelection,
                   SessionReports* inReport = nullptr);

    // Executes one console line given as UTF-8; malformed bytes become U+FFFD. Trailing blanks
    // (spaces, tabs, CRs) are dropped first; blank lines are ignored. Returns Exit after the
    // line "exit".
    Next Execute(const std::string& inUTF8Line);

    // Where "test.cases" writes its case paths from now on: inFile (not owned; it must outlive
    // the session), or standard output when null.
    void SetCasesFile(CasesFile* inFile) noexcept { casesFile = inFile; }
    // How often each "test.run" and "test.case" line runs and what its runs do about failed
    // cases (--repeat, --until-fail, --max-failures, --retry).
    void SetChoices(const RunChoices& inChoices) noexcept { choices = inChoices; }
    // Runs go to inIsolated's workers from now on (not owned; null: in this process). With
    // inReportWallTime, each isolated run ends with a line on the error stream that gives its
    // wall time and workers.
    void SetIsolatedRun(quorunittesting::host::IsolatedRun* inIsolated,
                        bool inReportWallTime) noexcept;

    // Whether a second interrupt abandoned an isolated run of the session: a batch session then
    // ends, an interactive one goes on.
    bool RunAbandoned() const noexcept { return abandoned; }

    // inUTF8Line without its trailing spaces, tabs and CRs.
    static std::string WithoutTrailingBlanks(const std::string& inUTF8Line);

private:
    // The command name of a line: from the first non-blank unit to the next blank.
    static vaziduze::UTF16String CommandName(const vaziduze::UTF16String& inLine);
    // The argument text of a line: after the command name and the blanks behind it.
    static vaziduze::UTF16String ArgumentText(const vaziduze::UTF16String& inLine);
    // The name as an error message shows it: very long names are cut short.
    static vaziduze::UTF16String ShownName(const vaziduze::UTF16String& inName);

    void ExecuteCommand(const vaziduze::UTF16String& inLine, const vaziduze::UTF16String& inName);
    // Executes the command; a listing or run is marked as in progress while it lasts.
    bool ExecuteObserved(const vaziduze::UTF16String& inLine, const vaziduze::UTF16String& inName);
    // Runs inAction; an exception escaping it is reported as an error in command inName.
    // Returns false when one did.
    template <typename Action> bool Guarded(const vaziduze::UTF16String& inName, Action inAction);
    // "test.case <case path>": runs exactly the cases with that path below the root.
    void RunCase(const vaziduze::UTF16String& inArguments);
    // "test.cases <test path>": lists the selected cases, one case path a line.
    void ListCases(const vaziduze::UTF16String& inArguments);
    // Runs the tests at and below inPath isolated, writing the trace to inTrace.
    void RunIsolated(const vaziduze::UTF16String& inPath, vaziduze::UTF16OutputStream& inTrace);
    // Runs a "test.run" or "test.case" line as often as the choices say: each run begins the
    // selection with inBegin and makes its passes with inPass; the runs stop early after an
    // error, an interrupt, a run that selected nothing, a failed one with --until-fail, or
    // when inKnown turns false (the command is not registered).
    void RunRepeatedly(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inLine,
                       const std::function<void()>& inBegin, const ChosenRun::Pass& inPass,
                       const bool& inKnown);
    // Records the status of a run; false when it selected nothing.
    bool RecordRunOutcome(const ChosenRunOutcome& inOutcome, const vaziduze::UTF16String& inLine);
    // Records an interrupted run when an interrupt came during the last command; true then.
    bool RecordInterrupt();
    void WriteHelp();
    void ReportError(const vaziduze::UTF16String& inMessage);

    vaziduze::UTF16OutputStream& reply;
    vaziduze::UTF16OutputStream& errors;
    ExitStatus& status;
    RunMonitor& monitor;
    CaseSelection& selection;
    SessionReports* report;
    CasesFile* casesFile = nullptr;
    RunChoices choices;
    bool lastInterrupted = false; // an interrupt came during the last guarded command
    bool abandoned = false;       // a second interrupt abandoned an isolated run
    quorunittesting::host::IsolatedRun* isolated = nullptr;
    bool reportWallTime = false;
};

} // namespace quorun

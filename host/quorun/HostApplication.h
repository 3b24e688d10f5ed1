#pragma once

#include "ExitStatus.h"

#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/JUnitReport.h>

#include <vaziduze/Streams.h>

#include <memory>
#include <string>
#include <vector>

namespace quorun {

class CaseSelection;
class ConsoleSession;
class HostSettings;
class RunMonitor;
class PresentedTrace;
class SessionReports;

// The console host: initialises the library, loads the test modules, installs their tests,
// executes console lines from the arguments or from standard input, and shuts down in the safe
// order (the library's Terminate, then the modules' unload).
class HostApplication {
public:
    // Replies go to standard output, diagnostics to standard error.
    HostApplication();

    // Runs the whole session; returns the process exit status (see ExitStatus).
    int Run(int inArgumentCount, const char* const* inArguments);

private:
    int RunCommandLine(int inArgumentCount, const char* const* inArguments);
    int RunSession(const HostSettings& inSettings);
    // Opens the reports of the settings, if any; false, after one diagnostic line, when one
    // cannot be written.
    // inPresentation (not owned; null: none) is the trace as shown to a person.
    bool OpenReports(const HostSettings& inSettings, PresentedTrace* inPresentation,
                     std::unique_ptr<SessionReports>& outReports);
    // Loads the modules and executes the console lines; returns the exit status.
    // inIsolated: the runs go to isolated workers.
    int RunConsole(const HostSettings& inSettings, CaseSelection& inSelection,
                   RunMonitor& inMonitor, SessionReports* inReports,
                   vaziduze::UTF16OutputStream& inReply, bool inIsolated);
    // What the isolated runs of the session are told: its jobs, timeout and shuffle (a seed
    // drawn and shown here when none was given), its diagnostics.
    quorunittesting::host::IsolationSettings IsolationSettingsOf(const HostSettings& inSettings);
    // Flushes standard output; true, after one diagnostic line, when some of it was lost.
    bool ReportLostOutput();
    void ExecuteLines(ConsoleSession& inSession, RunMonitor& inMonitor,
                      const std::vector<std::string>& inLines);
    void ReadLines(ConsoleSession& inSession, RunMonitor& inMonitor, const char* inProgramName);
    void ReadTerminalLines(ConsoleSession& inSession, RunMonitor& inMonitor,
                           const char* inProgramName);
    void ReportFatal(const std::string& inMessage);

    vaziduze::UTF16OutputStream& out;
    vaziduze::UTF16OutputStream& err;
    ExitStatus status;
};

} // namespace quorun

#pragma once

#include "ExitStatus.h"

#include <quorunittesting/host/JUnitReport.h>

#include <vaziduze/Streams.h>

#include <memory>
#include <string>
#include <vector>

namespace quorunittesting {
namespace host {
class ModuleSet;
}
} // namespace quorunittesting

namespace quorun {

class CaseSelection;
class RunMonitor;
class CommandLine;
class ConsoleSession;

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
    int RunSession(const CommandLine& inCommandLine, const char* inProgramName);
    // Opens the report of --junit FILE or XML_OUTPUT_FILE, if any; false, after one diagnostic
    // line, when it cannot be written.
    bool OpenReport(const CommandLine& inCommandLine,
                    std::unique_ptr<quorunittesting::host::JUnitReport>& outReport);
    // Loads the modules and executes the console lines; returns the exit status.
    int RunConsole(const CommandLine& inCommandLine, const char* inProgramName,
                   CaseSelection& inSelection, RunMonitor& inMonitor,
                   quorunittesting::host::JUnitReport* inReport, bool inIsolated);
    // Loads each module; false, after one diagnostic line naming the file, when one does not
    // load or its initialiser throws.
    bool LoadModules(const std::vector<std::string>& inFiles,
                     quorunittesting::host::ModuleSet& inModules);
    // Installs the registered tests; false, after one diagnostic line naming the modules, when
    // a factory throws.
    bool InstallTests(const CommandLine& inCommandLine);
    static std::string ModuleList(const std::vector<std::string>& inFiles);
    // Flushes standard output; true, after one diagnostic line, when some of it was lost.
    bool ReportLostOutput();
    void ExecuteLines(ConsoleSession& inSession, const std::vector<std::string>& inLines);
    void ReadLines(ConsoleSession& inSession, const char* inProgramName);
    void ReadTerminalLines(ConsoleSession& inSession, const char* inProgramName);
    void ReportFatal(const std::string& inMessage);
    // One line on standard error for each of the module's tests that the registry dropped.
    void ReportDropped(const std::string& inFile,
                       const std::vector<vaziduze::UTF16String>& inNames);

    vaziduze::UTF16OutputStream& out;
    vaziduze::UTF16OutputStream& err;
    ExitStatus status;
};

} // namespace quorun

#include "HostApplication.h"

#include "CaseSelection.h"
#include "CommandLine.h"
#include "ConsoleSession.h"
#include "LibrarySession.h"
#include "LineOutput.h"
#include "ModuleCommands.h"
#include "ReportCrashHooks.h"
#include "StreamLineReader.h"
#include "TerminalLineReader.h"
#include "UsageError.h"

#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#if defined(_WIN32)
#include <cstdio>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorun {

namespace {

bool RunsOnTerminal() {
#if defined(_WIN32)
    // True for the NUL device too; reading it ends the session at once, as it should.
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) == 1;
#endif
}

// Executes the reader's lines; true when the line "exit" ended the session, false at the end
// of the input.
bool ExecuteUntilExit(ConsoleSession& inSession, LineReader& inReader) {
    std::string line;
    while (inReader.ReadLine(line)) {
        if (inSession.Execute(line) == ConsoleSession::Next::Exit) {
            return true;
        }
    }
    return false;
}

} // namespace

HostApplication::HostApplication()
    : out(vaziduze::utility::streams::UTF16Out()), err(vaziduze::utility::streams::UTF16Err()) {}

int HostApplication::Run(int inArgumentCount, const char* const* inArguments) {
    const char* programName = inArgumentCount > 0 ? inArguments[0] : "quorun";
    try {
        const CommandLine commandLine = CommandLine::Parse(inArgumentCount, inArguments);
        if (commandLine.WantsHelp()) {
            WriteTextLines(out, CommandLine::UsageText());
            return ExitStatus::kSuccess;
        }
        return RunSession(commandLine, programName);
    } catch (const UsageError& inError) {
        ReportFatal(std::string(inError.what()) + " (try 'quorun --help')");
    } catch (const std::exception& inError) {
        ReportFatal(inError.what());
    } catch (...) {
        ReportFatal("an exception that is not a std::exception ended the session");
    }
    return ExitStatus::kHostError;
}

int HostApplication::RunSession(const CommandLine& inCommandLine, const char* inProgramName) {
    ShardSpec shards;
    try {
        shards = ShardSpec::FromEnvironment();
    } catch (const UsageError& inError) {
        ReportFatal(inError.what());
        return ExitStatus::kHostError;
    }
    CaseSelection selection(shards);
    std::unique_ptr<quorunittesting::host::JUnitReport> report;
    std::unique_ptr<ReportCrashHooks> crashHooks;
    if (!OpenReport(inCommandLine, report)) {
        return ExitStatus::kHostError;
    }
    if (report) {
        crashHooks = std::make_unique<ReportCrashHooks>(*report);
    }
    const int code = RunConsole(inCommandLine, inProgramName, selection, report.get());
    if (report) {
        report->Finish();
        crashHooks.reset();
        if (report->FirstError() != 0) {
            ReportFatal("cannot write the report '" + report->Path() +
                        "': " + std::strerror(report->FirstError()));
            status.Record(ExitStatus::kHostError);
            return status.Code();
        }
    }
    return code;
}

bool HostApplication::OpenReport(const CommandLine& inCommandLine,
                                 std::unique_ptr<quorunittesting::host::JUnitReport>& outReport) {
    std::string file = inCommandLine.JUnitFile();
    if (file.empty()) {
        // Build systems that run a test program name its report file here.
        const char* fromEnvironment = std::getenv("XML_OUTPUT_FILE");
        file = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    if (file.empty()) {
        return true;
    }
    try {
        outReport = std::make_unique<quorunittesting::host::JUnitReport>(file);
        return true;
    } catch (const std::exception& inError) {
        ReportFatal(inError.what());
    }
    return false;
}

int HostApplication::RunConsole(const CommandLine& inCommandLine, const char* inProgramName,
                                CaseSelection& inSelection,
                                quorunittesting::host::JUnitReport* inReport) {
    // Destroyed in reverse order: the module commands go, the library terminates, deleting
    // every test, and only then are the modules unloaded.
    quorunittesting::host::ModuleSet modules;
    const LibrarySession library;
    const ModuleCommands moduleCommands(modules, err);
    if (!LoadModules(inCommandLine.ModuleFiles(), modules) || !InstallTests()) {
        return ExitStatus::kHostError;
    }

    ConsoleSession session(out, err, status, inSelection, inReport);
    if (inCommandLine.ConsoleLines().empty()) {
        ReadLines(session, inProgramName);
    } else {
        ExecuteLines(session, inCommandLine.ConsoleLines());
    }
    return status.Code();
}

bool HostApplication::LoadModules(const std::vector<std::string>& inFiles,
                                  quorunittesting::host::ModuleSet& inModules) {
    for (const std::string& file : inFiles) {
        try {
            inModules.Load(file);
        } catch (const quorunittesting::host::ModuleError& inError) {
            ReportFatal(inError.what());
            return false;
        }
    }
    return true;
}

bool HostApplication::InstallTests() {
    try {
        quorunittesting::TestRegistry::InstallRegisteredTests();
        return true;
    } catch (const std::exception& inError) {
        ReportFatal(std::string("cannot install the registered tests: ") + inError.what());
    } catch (...) {
        ReportFatal("cannot install the registered tests: an exception that is not a "
                    "std::exception");
    }
    return false;
}

void HostApplication::ExecuteLines(ConsoleSession& inSession,
                                   const std::vector<std::string>& inLines) {
    for (const std::string& line : inLines) {
        if (inSession.Execute(line) == ConsoleSession::Next::Exit) {
            return;
        }
    }
}

void HostApplication::ReadLines(ConsoleSession& inSession, const char* inProgramName) {
    if (RunsOnTerminal()) {
        ReadTerminalLines(inSession, inProgramName);
        return;
    }
    StreamLineReader reader(std::cin);
    ExecuteUntilExit(inSession, reader);
}

void HostApplication::ReadTerminalLines(ConsoleSession& inSession, const char* inProgramName) {
    // The line editor measures and edits characters of the user's locale.
    std::setlocale(LC_CTYPE, "");
    TerminalLineReader reader(inProgramName);
    WriteLine(out, u"Type 'help' for the console commands, 'exit' to leave.");
    if (!ExecuteUntilExit(inSession, reader)) {
        // End of input (Ctrl-D): leave the shell's prompt on a line of its own.
        WriteLine(out, u"");
    }
}

void HostApplication::ReportFatal(const std::string& inMessage) {
    WriteDiagnostic(err, FromUTF8(inMessage));
}

} // namespace quorun

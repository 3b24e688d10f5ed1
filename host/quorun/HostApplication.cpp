#include "HostApplication.h"

#include "CommandLine.h"
#include "ConsoleSession.h"
#include "LibrarySession.h"
#include "LineOutput.h"
#include "ModuleSet.h"
#include "StreamLineReader.h"
#include "TerminalLineReader.h"
#include "UsageError.h"

#include <quorunittesting/TestRegistry.h>

#include <vaziduze/Conversions.h>

#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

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

std::string ToUTF8(const vaziduze::UTF16String& inText) {
    const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(inText);
    return std::string(bytes.data(), bytes.size());
}

// Collects the names of the registrations the registry drops while it lives.
class DroppedRegistrations {
public:
    DroppedRegistrations() noexcept
        : previous(quorunittesting::TestRegistry::SetDroppedRegistrationHandler(&Record)) {}
    ~DroppedRegistrations() {
        quorunittesting::TestRegistry::SetDroppedRegistrationHandler(previous);
        Names().clear();
    }
    DroppedRegistrations(const DroppedRegistrations&) = delete;
    DroppedRegistrations& operator=(const DroppedRegistrations&) = delete;

    // The names dropped since the last call.
    std::vector<vaziduze::UTF16String> Take() const {
        std::vector<vaziduze::UTF16String> taken;
        taken.swap(Names());
        return taken;
    }

private:
    static std::vector<vaziduze::UTF16String>& Names() {
        static std::vector<vaziduze::UTF16String> names;
        return names;
    }
    static void Record(const vaziduze::UTF16String& inName) { Names().push_back(inName); }

    quorunittesting::TestRegistry::DroppedRegistrationHandler previous;
};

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
    // Destroyed in reverse order: the library terminates, deleting every test, before any
    // module is unloaded.
    ModuleSet modules;
    const LibrarySession library;
    if (!LoadModules(inCommandLine.ModuleFiles(), modules) || !InstallTests()) {
        return ExitStatus::kHostError;
    }

    ConsoleSession session(out, err, status);
    if (inCommandLine.ConsoleLines().empty()) {
        ReadLines(session, inProgramName);
    } else {
        ExecuteLines(session, inCommandLine.ConsoleLines());
    }
    return status.Code();
}

bool HostApplication::LoadModules(const std::vector<std::string>& inFiles, ModuleSet& inModules) {
    // Told of every registration the registry drops while a module loads: the name is taken
    // by a module loaded before (or by this one), whose test stays.
    const DroppedRegistrations dropped;
    for (const std::string& file : inFiles) {
        std::string reason;
        const bool loaded = inModules.Load(file, reason);
        for (const vaziduze::UTF16String& name : dropped.Take()) {
            WriteDiagnostic(err,
                            FromUTF8("module '" + file + "': its test '" + ToUTF8(name) +
                                     "' is dropped: a test of that name is registered already"));
        }
        if (!loaded) {
            ReportFatal("cannot load module '" + file + "': " + reason);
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

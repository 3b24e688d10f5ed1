#pragma once

#include "ExitStatus.h"

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <string>

namespace quorun {

class RunMonitor;

// Executes console lines: the built-in lines "help" and "exit", and every command registered
// with the console. Whatever a line holds, the session reports it and stays usable: an unknown
// command or an error escaping a command gets one line on the error stream and records a host
// error; a "test.run" that ran a failing test records failed tests.
class ConsoleSession {
public:
    enum class Next { Continue, Exit };

    // None of the four is owned; all must outlive the session.
    ConsoleSession(vaziduze::UTF16OutputStream& inReply, vaziduze::UTF16OutputStream& inErrors,
                   ExitStatus& inStatus, RunMonitor& inMonitor);

    // Executes one console line given as UTF-8; malformed bytes become U+FFFD. Trailing blanks
    // (spaces, tabs, CRs) are dropped first; blank lines are ignored. Returns Exit after the
    // line "exit".
    Next Execute(const std::string& inUTF8Line);

    // inUTF8Line without its trailing spaces, tabs and CRs.
    static std::string WithoutTrailingBlanks(const std::string& inUTF8Line);

private:
    // The command name of a line: from the first non-blank unit to the next blank.
    static vaziduze::UTF16String CommandName(const vaziduze::UTF16String& inLine);
    // The name as an error message shows it: very long names are cut short.
    static vaziduze::UTF16String ShownName(const vaziduze::UTF16String& inName);

    void ExecuteCommand(const vaziduze::UTF16String& inLine, const vaziduze::UTF16String& inName);
    // Executes the command; a listing or run is marked as in progress while it lasts.
    bool ExecuteObserved(const vaziduze::UTF16String& inLine, const vaziduze::UTF16String& inName);
    void RecordRunOutcome();
    // Records an interrupted run when an interrupt came during the last command.
    void RecordInterrupt();
    void WriteHelp();
    void ReportError(const vaziduze::UTF16String& inMessage);

    vaziduze::UTF16OutputStream& reply;
    vaziduze::UTF16OutputStream& errors;
    ExitStatus& status;
    RunMonitor& monitor;
};

} // namespace quorun

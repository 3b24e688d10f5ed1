#include "ConsoleSession.h"

#include "ExceptionText.h"
#include "LineOutput.h"
#include "RunMonitor.h"

#include <quorunittesting/TestDriver.h>

#include <vaziduze/Console.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace quorun {

namespace {

using vaziduze::UTF16String;
using vaziduze::console::CommandInfo;

const UTF16String kExitName = u"exit";
const UTF16String kHelpName = u"help";
const UTF16String kRunName = u"test.run";
const UTF16String kListName = u"test.list";
const std::size_t kLongestShownName = 64;

bool IsBlank(char16_t inUnit) {
    return inUnit == u' ' || inUnit == u'\t';
}

// The registered commands and the built-in lines, in ascending order of their names.
std::vector<CommandInfo> AllCommands() {
    std::vector<CommandInfo> commands = vaziduze::console::CommandRegistry::ListCommands();
    commands.push_back(CommandInfo{kExitName, u"exit - ends the console session."});
    commands.push_back(
        CommandInfo{kHelpName, u"help - lists the console commands with their help texts."});
    std::sort(commands.begin(), commands.end(),
              [](const CommandInfo& inLeft, const CommandInfo& inRight) {
                  return inLeft.name < inRight.name;
              });
    return commands;
}

} // namespace

ConsoleSession::ConsoleSession(vaziduze::UTF16OutputStream& inReply,
                               vaziduze::UTF16OutputStream& inErrors, ExitStatus& inStatus,
                               RunMonitor& inMonitor)
    : reply(inReply), errors(inErrors), status(inStatus), monitor(inMonitor) {}

void ConsoleSession::RecordInterrupt() {
    if (monitor.TakeInterrupt()) {
        status.Record(ExitStatus::kInterrupted);
    }
}

std::string ConsoleSession::WithoutTrailingBlanks(const std::string& inUTF8Line) {
    const std::size_t end = inUTF8Line.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : inUTF8Line.substr(0, end + 1);
}

ConsoleSession::Next ConsoleSession::Execute(const std::string& inUTF8Line) {
    const UTF16String line = FromUTF8(WithoutTrailingBlanks(inUTF8Line));
    const UTF16String name = CommandName(line);
    if (name.empty()) {
        return Next::Continue;
    }
    if (name == kExitName) {
        return Next::Exit;
    }
    if (name == kHelpName) {
        WriteHelp();
    } else {
        ExecuteCommand(line, name);
    }
    return Next::Continue;
}

UTF16String ConsoleSession::CommandName(const UTF16String& inLine) {
    const auto start = std::find_if_not(inLine.begin(), inLine.end(), IsBlank);
    const auto end = std::find_if(start, inLine.end(), IsBlank);
    return UTF16String(start, end);
}

UTF16String ConsoleSession::ShownName(const UTF16String& inName) {
    if (inName.size() <= kLongestShownName) {
        return inName;
    }
    return inName.substr(0, kLongestShownName) + u"...";
}

void ConsoleSession::ExecuteCommand(const UTF16String& inLine, const UTF16String& inName) {
    bool known = false;
    // What was written with the C library's or C++'s own streams so far comes first.
    FlushStandardStreams();
    try {
        known = ExecuteObserved(inLine, inName);
    } catch (...) {
        ReportError(u"error in command '" + ShownName(inName) + u"': " +
                    FromUTF8(CurrentExceptionText()));
        RecordInterrupt();
        return;
    }
    FlushStandardStreams();
    RecordInterrupt();
    if (!known) {
        ReportError(u"unknown command '" + ShownName(inName) +
                    u"' (type 'help' for the list of commands)");
        return;
    }
    reply.flush();
    if (inName == kRunName) {
        RecordRunOutcome();
    }
}

bool ConsoleSession::ExecuteObserved(const UTF16String& inLine, const UTF16String& inName) {
    if (inName == kRunName || inName == kListName) {
        const TraversalScope traversal(monitor);
        return vaziduze::console::CommandRegistry::Execute(inLine, reply);
    }
    return vaziduze::console::CommandRegistry::Execute(inLine, reply);
}

void ConsoleSession::RecordRunOutcome() {
    const quorunittesting::RunOutcome outcome =
        quorunittesting::TestDriver::Instance()->LastRunOutcome();
    if (!outcome.completed) {
        return;
    }
    if (outcome.failedCount > 0) {
        status.Record(ExitStatus::kTestsFailed);
    }
    if (outcome.runCount == 0) {
        status.Record(ExitStatus::kNothingSelected);
    }
}

void ConsoleSession::WriteHelp() {
    WriteLine(reply, u"Console commands:");
    for (const CommandInfo& command : AllCommands()) {
        WriteLine(reply, u"    " + (command.help.empty() ? command.name : command.help));
    }
}

void ConsoleSession::ReportError(const UTF16String& inMessage) {
    // Whatever the command wrote so far comes first.
    reply.flush();
    WriteDiagnostic(errors, inMessage);
    status.Record(ExitStatus::kHostError);
}

} // namespace quorun

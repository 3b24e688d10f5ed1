#include "ConsoleSession.h"

#include "LineOutput.h"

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
                               vaziduze::UTF16OutputStream& inErrors, ExitStatus& inStatus)
    : reply(inReply), errors(inErrors), status(inStatus) {}

ConsoleSession::Next ConsoleSession::Execute(const std::string& inUTF8Line) {
    const UTF16String line = FromUTF8(inUTF8Line);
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
    try {
        known = vaziduze::console::CommandRegistry::Execute(inLine, reply);
    } catch (const std::exception& inError) {
        ReportError(u"error in command '" + ShownName(inName) + u"': " + FromUTF8(inError.what()));
        return;
    } catch (...) {
        ReportError(u"error in command '" + ShownName(inName) +
                    u"': an exception that is not a std::exception");
        return;
    }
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

void ConsoleSession::RecordRunOutcome() {
    const quorunittesting::RunOutcome outcome =
        quorunittesting::TestDriver::Instance()->LastRunOutcome();
    if (outcome.completed && outcome.failedCount > 0) {
        status.Record(ExitStatus::kTestsFailed);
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

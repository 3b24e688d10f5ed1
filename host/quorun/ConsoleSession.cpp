#include "ConsoleSession.h"

#include "CaseCollector.h"
#include "CasePath.h"
#include "CasesFile.h"
#include "ExceptionText.h"
#include "LineOutput.h"
#include "RunMonitor.h"
#include "RunScope.h"
#include "StandardStreams.h"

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
const UTF16String kCaseName = u"test.case";
const UTF16String kCasesName = u"test.cases";
const UTF16String kRootPrefix = u"root.";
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
    commands.push_back(CommandInfo{kCaseName, u"test.case <case path> - runs exactly the test "
                                              u"cases with the path, none that only begin with "
                                              u"it."});
    commands.push_back(CommandInfo{kCasesName, u"test.cases <test path> - lists the case path of "
                                               u"every test at and below the path, one a line."});
    std::sort(commands.begin(), commands.end(),
              [](const CommandInfo& inLeft, const CommandInfo& inRight) {
                  return inLeft.name < inRight.name;
              });
    return commands;
}

// A listing that collects the selected cases instead of showing them, for as long as it lives
// (also when the listing throws): the current driver's filter is the collector and its trace
// goes to inListing; then the driver is left without a filter, tracing to inReply. None of the
// three is owned; all must outlive the scope.
class CollectingScope {
public:
    CollectingScope(CaseCollector& inCollector, vaziduze::UTF16OutputStream& inListing,
                    vaziduze::UTF16OutputStream& inReply)
        : driver(quorunittesting::TestDriver::Instance()), reply(inReply) {
        driver->Context().SetTraceOut(inListing);
        driver->SetFilter(&inCollector);
    }
    ~CollectingScope() {
        driver->SetFilter(nullptr);
        driver->Context().SetTraceOut(reply);
    }
    CollectingScope(const CollectingScope&) = delete;
    CollectingScope& operator=(const CollectingScope&) = delete;

private:
    quorunittesting::TestDriver* driver;
    vaziduze::UTF16OutputStream& reply;
};

} // namespace

ConsoleSession::ConsoleSession(vaziduze::UTF16OutputStream& inReply,
                               vaziduze::UTF16OutputStream& inErrors, ExitStatus& inStatus,
                               RunMonitor& inMonitor, CaseSelection& inSelection,
                               quorunittesting::host::JUnitReport* inReport)
    : reply(inReply), errors(inErrors), status(inStatus), monitor(inMonitor),
      selection(inSelection), report(inReport) {}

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
    } else if (name == kCaseName) {
        RunCase(ArgumentText(line));
    } else if (name == kCasesName) {
        ListCases(ArgumentText(line));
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

UTF16String ConsoleSession::ArgumentText(const UTF16String& inLine) {
    const auto start = std::find_if_not(inLine.begin(), inLine.end(), IsBlank);
    const auto nameEnd = std::find_if(start, inLine.end(), IsBlank);
    return UTF16String(std::find_if_not(nameEnd, inLine.end(), IsBlank), inLine.end());
}

UTF16String ConsoleSession::ShownName(const UTF16String& inName) {
    if (inName.size() <= kLongestShownName) {
        return inName;
    }
    return inName.substr(0, kLongestShownName) + u"...";
}

template <typename Action>
bool ConsoleSession::Guarded(const UTF16String& inName, Action inAction) {
    FlushStandardStreams();
    bool completed = false;
    try {
        inAction();
        completed = true;
    } catch (...) {
        ReportError(u"error in command '" + ShownName(inName) + u"': " +
                    FromUTF8(CurrentExceptionText()));
    }
    FlushStandardStreams();
    reply.flush();
    RecordInterrupt();
    return completed;
}

void ConsoleSession::ExecuteCommand(const UTF16String& inLine, const UTF16String& inName) {
    bool known = false;
    if (!Guarded(inName, [&] { known = ExecuteObserved(inLine, inName); })) {
        return;
    }
    if (!known) {
        ReportError(u"unknown command '" + ShownName(inName) +
                    u"' (type 'help' for the list of commands)");
        return;
    }
    if (inName == kRunName) {
        RecordRunOutcome();
    }
}

bool ConsoleSession::ExecuteObserved(const UTF16String& inLine, const UTF16String& inName) {
    if (inName == kRunName) {
        const MonitoredCommand command(monitor);
        selection.BeginRun();
        const RunScope scope(selection, report);
        if (isolated != nullptr) {
            RunPath(ArgumentText(inLine));
            return true;
        }
        return vaziduze::console::CommandRegistry::Execute(inLine, reply);
    }
    if (inName == kListName) {
        const MonitoredCommand command(monitor);
        return vaziduze::console::CommandRegistry::Execute(inLine, reply);
    }
    return vaziduze::console::CommandRegistry::Execute(inLine, reply);
}

void ConsoleSession::SetIsolatedRun(quorunittesting::host::IsolatedRun* inIsolated,
                                    bool inReportWallTime) noexcept {
    isolated = inIsolated;
    reportWallTime = inReportWallTime;
}

void ConsoleSession::RunPath(const UTF16String& inPath) {
    quorunittesting::TestDriver* driver = quorunittesting::TestDriver::Instance();
    driver->Context().SetTraceOut(reply);
    if (isolated == nullptr) {
        driver->Run(inPath);
        return;
    }
    isolated->Run(inPath);
    if (reportWallTime) {
        const quorunittesting::host::IsolatedRunStatistics run = isolated->LastRun();
        const std::int64_t milliseconds = (run.microseconds + 500) / 1000;
        std::string fraction = std::to_string(milliseconds % 1000);
        fraction.insert(0, 3 - fraction.size(), '0');
        WriteDiagnostic(
            errors,
            FromUTF8(std::to_string(run.cases) + (run.cases == 1 ? " case in " : " cases in ") +
                     std::to_string(milliseconds / 1000) + "." + fraction + " s on " +
                     std::to_string(run.workers) + (run.workers == 1 ? " worker" : " workers")));
    }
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
    // Judged on the selection before sharding: an empty shard of a selection is a pass.
    if (selection.SelectedCount() == 0) {
        status.Record(ExitStatus::kNothingSelected);
    }
}

void ConsoleSession::RunCase(const UTF16String& inArguments) {
    const bool completed = Guarded(kCaseName, [&] {
        const UTF16String path = kRootPrefix + CasePath::Unescape(inArguments);
        const MonitoredCommand command(monitor);
        selection.BeginExactRun(path);
        const RunScope scope(selection, report);
        RunPath(path);
    });
    if (completed) {
        RecordRunOutcome();
    }
}

void ConsoleSession::ListCases(const UTF16String& inArguments) {
    CaseCollector collector;
    Guarded(kCasesName, [&] {
        vaziduze::oUTF16StringStream listing;
        {
            const CollectingScope collecting(collector, listing, reply);
            const MonitoredCommand command(monitor);
            quorunittesting::TestDriver::Instance()->List(inArguments);
        }
        std::vector<UTF16String> lines;
        lines.reserve(collector.Paths().size());
        for (const UTF16String& path : collector.Paths()) {
            lines.push_back(CasePath::Escape(path.substr(kRootPrefix.size())));
        }
        if (casesFile != nullptr) {
            casesFile->Write(lines);
            return;
        }
        for (const UTF16String& line : lines) {
            WriteLine(reply, line);
        }
    });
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

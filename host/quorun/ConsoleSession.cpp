/*
 * Carries out console lines one at a time, turning each into a listing, a run or a registered
 * command, and turns what happened into status and diagnostics. Execute trims the line, picks the
 * branch by its first word, and passes the rest on as argument text. Commands go through Guarded,
 * which catches exceptions, flushes, and updates the interrupt flag that the repeat loop reads
 * afterwards. Both kinds of run meet in RunRepeatedly, which starts the selection, optionally
 * counts cases, makes the passes and then records the outcome. Filter and trace output belong to
 * one shared test driver, so short-lived scope objects set them for listings and reset them.
 */
#include "ConsoleSession.h"

#include "CaseCollector.h"
#include "CasePath.h"
#include "CasesFile.h"
#include "ExceptionText.h"
#include "LineOutput.h"
#include "PatternFilter.h"
#include "RunMonitor.h"
#include "RunScope.h"
#include "SessionReports.h"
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
// Put before an unescaped case path to form the path the driver uses, and cut off again when cases
// are listed; both directions must use the same text.
const UTF16String kRootPrefix = u"root.";
// Counted in UTF-16 units: a name of 64 units is shown whole, one of 65 as its first 64 units and
// "...".
const std::size_t kLongestShownName = 64;

bool IsBlank(char16_t inUnit) {
    return inUnit == u' ' || inUnit == u'\t';
}

// The registered commands and the built-in lines, in ascending order of their names.
std::vector<CommandInfo> AllCommands() {
    std::vector<CommandInfo> commands = vaziduze::console::CommandRegistry::ListCommands();
    // Execute handles these four lines itself, so they are added by hand; a new built-in line
    // needs an entry here as well as a branch there.
    commands.push_back(CommandInfo{kExitName, u"exit - ends the console session."});
    commands.push_back(
        CommandInfo{kHelpName, u"help - lists the console commands with their help texts."});
    commands.push_back(CommandInfo{kCaseName, u"test.case <case path> - runs exactly the test "
                                              u"cases with the path, none that only begin with "
                                              u"it."});
    commands.push_back(CommandInfo{kCasesName, u"test.cases <test path> - lists the case path of "
                                               u"every test at and below the path, one a line."});
    // The built-in lines were appended behind the registered ones, so the whole list has to be
    // sorted again.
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
    CollectingScope(quorunittesting::TestFilter& inCollector,
                    vaziduze::UTF16OutputStream& inListing, vaziduze::UTF16OutputStream& inReply)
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

// A filter that lets nothing through and counts the cases another filter would let through:
// set on a listing, it tells how many cases a run of the same path would run.
class CaseCounter : public quorunittesting::TestFilter {
public:
    explicit CaseCounter(quorunittesting::TestFilter& inFilter) : filter(inFilter) {}

    // Asks the wrapped filter about the case, so any state that filter keeps moves on as in a real
    // run; RunRepeatedly therefore begins the selection anew after counting.
    bool Accepts(const UTF16String& inQualifiedPath) override {
        if (filter.Accepts(inQualifiedPath)) {
            ++count;
        }
        return false;
    }

    std::uint64_t Count() const noexcept { return count; }

private:
    quorunittesting::TestFilter& filter;
    std::uint64_t count = 0;
};

// How many cases a run of inPath will run through inFilter, from a listing that shows nothing.
std::uint64_t CountCases(quorunittesting::TestFilter& inFilter, const UTF16String& inPath,
                         vaziduze::UTF16OutputStream& inReply) {
    CaseCounter counter(inFilter);
    vaziduze::oUTF16StringStream listing;
    // Declared after the counter and the stream, so it is destroyed first and the driver lets go
    // of both before they disappear.
    const CollectingScope counting(counter, listing, inReply);
    quorunittesting::TestDriver::Instance()->List(inPath);
    return counter.Count();
}

// The session's patterns as the driver's filter of a listing, for as long as it lives.
class ListingFilterScope {
public:
    explicit ListingFilterScope(quorunittesting::TestFilter& inFilter)
        : driver(quorunittesting::TestDriver::Instance()) {
        // Only the filter changes here; unlike CollectingScope, this leaves the trace output
        // alone, because the listing is meant to be seen.
        driver->SetFilter(&inFilter);
    }
    ~ListingFilterScope() { driver->SetFilter(nullptr); }
    ListingFilterScope(const ListingFilterScope&) = delete;
    ListingFilterScope& operator=(const ListingFilterScope&) = delete;

private:
    quorunittesting::TestDriver* driver;
};

} // namespace

ConsoleSession::ConsoleSession(vaziduze::UTF16OutputStream& inReply,
                               vaziduze::UTF16OutputStream& inErrors, ExitStatus& inStatus,
                               RunMonitor& inMonitor, CaseSelection& inSelection,
                               SessionReports* inReport)
    : reply(inReply), errors(inErrors), status(inStatus), monitor(inMonitor),
      selection(inSelection), report(inReport) {}

bool ConsoleSession::RecordInterrupt() {
    // Overwritten after each guarded command, so it speaks of the last one only, whereas the
    // abandoned flag stays set for the rest of the session.
    lastInterrupted = monitor.TakeInterrupt();
    if (monitor.TakeAbandon()) {
        WriteDiagnostic(errors, u"a second interrupt ended the run and its test workers");
        abandoned = true;
        // An abandoned run counts as interrupted even when no separate interrupt was pending, so
        // the status is recorded and the repeat loop stops.
        lastInterrupted = true;
    }
    if (lastInterrupted) {
        status.Record(ExitStatus::kInterrupted);
    }
    return lastInterrupted;
}

std::string ConsoleSession::WithoutTrailingBlanks(const std::string& inUTF8Line) {
    // The carriage return is in the set so that a line from a CRLF file loses it: "test.run a \r"
    // becomes "test.run a". A line of nothing but blanks gives npos and so an empty string.
    const std::size_t end = inUTF8Line.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : inUTF8Line.substr(0, end + 1);
}

ConsoleSession::Next ConsoleSession::Execute(const std::string& inUTF8Line) {
    // Trimming comes before the conversion; the trimmed characters are ASCII, so cutting bytes
    // cannot split a UTF-8 sequence.
    const UTF16String line = FromUTF8(WithoutTrailingBlanks(inUTF8Line));
    const UTF16String name = CommandName(line);
    if (name.empty()) {
        return Next::Continue;
    }
    // Only the first word is compared, so "exit now" ends the session too.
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
    // For "  test.run a b" this yields "test.run"; for an empty or blank line both iterators reach
    // the end and the name is empty.
    const auto start = std::find_if_not(inLine.begin(), inLine.end(), IsBlank);
    const auto end = std::find_if(start, inLine.end(), IsBlank);
    return UTF16String(start, end);
}

UTF16String ConsoleSession::ArgumentText(const UTF16String& inLine) {
    const auto start = std::find_if_not(inLine.begin(), inLine.end(), IsBlank);
    const auto nameEnd = std::find_if(start, inLine.end(), IsBlank);
    // Blanks inside the argument are kept: "test.case  a b" gives "a b". Trailing blanks would be
    // kept as well, which is why Execute removes them first.
    return UTF16String(std::find_if_not(nameEnd, inLine.end(), IsBlank), inLine.end());
}

UTF16String ConsoleSession::ShownName(const UTF16String& inName) {
    if (inName.size() <= kLongestShownName) {
        return inName;
    }
    return inName.substr(0, kLongestShownName) + u"...";
}

// True means only that no exception escaped, not that tests passed or that the command exists. The
// flushes and the interrupt check also happen after an exception, so callers can rely on
// lastInterrupted either way.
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
    // RunRepeatedly holds this variable by reference while the pass below writes the registry's
    // answer into it. It starts out true because an isolated run does not ask the registry.
    if (inName == kRunName) {
        known = true;
        RunRepeatedly(
            inName, inLine, [&] { selection.BeginRun(); },
            [&](vaziduze::UTF16OutputStream& inTrace) {
                if (isolated != nullptr) {
                    RunIsolated(ArgumentText(inLine), inTrace);
                    return;
                }
                known = vaziduze::console::CommandRegistry::Execute(inLine, inTrace);
            },
            known);
        if (!known) {
            ReportError(u"unknown command '" + ShownName(inName) +
                        u"' (type 'help' for the list of commands)");
        }
        return;
    }
    // An escaped exception has been reported already. Since known is still false then, going on
    // would report the same command as unknown too.
    if (!Guarded(inName, [&] { known = ExecuteObserved(inLine, inName); })) {
        return;
    }
    if (!known) {
        ReportError(u"unknown command '" + ShownName(inName) +
                    u"' (type 'help' for the list of commands)");
        return;
    }
}

bool ConsoleSession::ExecuteObserved(const UTF16String& inLine, const UTF16String& inName) {
    if (inName == kListName) {
        // Marks the listing as in progress until the function returns, with or without patterns.
        const MonitoredCommand command(monitor);
        if (selection.Pattern() == nullptr) {
            return vaziduze::console::CommandRegistry::Execute(inLine, reply);
        }
        // The filter must outlive the scope below, which takes it off the driver on destruction.
        PatternFilter patterns(*selection.Pattern());
        const ListingFilterScope filtering(patterns);
        return vaziduze::console::CommandRegistry::Execute(inLine, reply);
    }
    return vaziduze::console::CommandRegistry::Execute(inLine, reply);
}

bool ConsoleSession::RecordRunOutcome(const ChosenRunOutcome& inOutcome,
                                      const UTF16String& inLine) {
    // An incomplete run says nothing reliable about what was selected, so neither failures nor an
    // empty selection are recorded from it.
    if (!inOutcome.completed) {
        return true;
    }
    if (inOutcome.failedCount > 0) {
        status.Record(ExitStatus::kTestsFailed);
    }
    // Judged on the selection before sharding: an empty shard of a selection is a pass.
    if (inOutcome.selectedCount != 0) {
        return true;
    }
    status.Record(ExitStatus::kNothingSelected);
    reply.flush();
    // Tells the two empty cases apart: with 5 cases offered and 0 selected, the patterns are to
    // blame and the message ends in "(5)"; with none offered, the path matched nothing.
    if (selection.OfferedCount() != 0) {
        const std::string offered = std::to_string(selection.OfferedCount());
        WriteDiagnostic(errors, u"--filter excludes every case that '" + inLine + u"' selects (" +
                                    FromUTF8(offered) + u")");
    } else {
        // A note, not an error: the status stays the one of a run that selected nothing.
        WriteDiagnostic(errors,
                        CommandName(inLine) + u" '" + ArgumentText(inLine) + u"' selected no test");
    }
    return false;
}

// With 3 repetitions and untilFail, a failure in the second run ends the loop after two. Each turn
// has its own outcome, and everything that may throw sits inside Guarded, so an error ends the
// repetition instead of the session.
void ConsoleSession::RunRepeatedly(const UTF16String& inName, const UTF16String& inLine,
                                   const std::function<void()>& inBegin,
                                   const ChosenRun::Pass& inPass, const bool& inKnown) {
    const unsigned runs = choices.Repetitions();
    for (unsigned run = 0; run < runs; ++run) {
        ChosenRunOutcome outcome;
        const bool completed = Guarded(inName, [&] {
            const MonitoredCommand command(monitor, isolated);
            inBegin();
            if (report != nullptr && report->WantsRunTotal()) {
                // A case path names its cases exactly; a run's path is a prefix.
                const UTF16String path =
                    inName == kCaseName ? kRootPrefix + CasePath::Unescape(ArgumentText(inLine))
                                        : ArgumentText(inLine);
                // The total has to be known before the run scope opens, and the listing that finds
                // it uses the same selection as the run, so both see the same cases.
                report->SetRunTotal(CountCases(selection, path, reply));
                inBegin(); // the count went through the selection
            }
            const RunScope scope(selection, report, ArgumentText(inLine));
            ChosenRun chosen(choices, selection, monitor, reply, errors);
            outcome = chosen.Run(inPass);
        });
        // inKnown is read after the pass, which may just have changed it. Leaving here keeps an
        // unregistered command from being recorded as a run that selected nothing.
        if (!completed || !inKnown) {
            return;
        }
        // Recorded before the stop conditions are checked, so the run that ends the loop still
        // counts towards the status.
        const bool selected = RecordRunOutcome(outcome, inLine);
        if (lastInterrupted || !selected || (choices.untilFail && outcome.failedCount > 0)) {
            return;
        }
    }
}

void ConsoleSession::RunCase(const UTF16String& inArguments) {
    UTF16String path;
    // Unescaping is guarded separately, so an exception from it is reported against "test.case"
    // and no run starts.
    if (!Guarded(kCaseName, [&] { path = kRootPrefix + CasePath::Unescape(inArguments); })) {
        return;
    }
    // This line is built in and not looked up in the registry, so the unknown-command exit of
    // RunRepeatedly does not apply.
    const bool known = true;
    // The line is put together again because RunRepeatedly takes the argument text back out of it
    // and also quotes it in diagnostics.
    RunRepeatedly(
        kCaseName, kCaseName + u" " + inArguments, [&] { selection.BeginExactRun(path); },
        [&](vaziduze::UTF16OutputStream& inTrace) {
            if (isolated != nullptr) {
                RunIsolated(path, inTrace);
                return;
            }
            quorunittesting::TestDriver* driver = quorunittesting::TestDriver::Instance();
            driver->Context().SetTraceOut(inTrace);
            // The driver gets the path as a prefix; it is BeginExactRun on the selection that
            // keeps out cases whose paths merely begin with it.
            driver->Run(path);
        },
        known);
}

void ConsoleSession::SetIsolatedRun(quorunittesting::host::IsolatedRun* inIsolated,
                                    bool inReportWallTime) noexcept {
    isolated = inIsolated;
    reportWallTime = inReportWallTime;
}

void ConsoleSession::RunIsolated(const UTF16String& inPath, vaziduze::UTF16OutputStream& inTrace) {
    quorunittesting::TestDriver::Instance()->Context().SetTraceOut(inTrace);
    isolated->Run(inPath);
    const quorunittesting::host::IsolatedRunStatistics run = isolated->LastRun();
    if (run.workersEndedAfterCases != 0) {
        // The tests' process failed, whatever its cases did (the run has said how).
        status.Record(ExitStatus::kTestsFailed);
    }
    // An abandoned run that had no workers gets no timing line.
    if (!reportWallTime || (run.abandoned && run.workers == 0)) {
        return;
    }
    // Rounds to the nearest millisecond: 2005400 microseconds become 2005, which splits into 2
    // seconds and "5".
    const std::int64_t milliseconds = (run.microseconds + 500) / 1000;
    std::string fraction = std::to_string(milliseconds % 1000);
    // Pads to three digits, so that 2005 milliseconds read "2.005" and not "2.5".
    fraction.insert(0, 3 - fraction.size(), '0');
    WriteDiagnostic(
        errors,
        FromUTF8(std::to_string(run.cases) + (run.cases == 1 ? " case in " : " cases in ") +
                 std::to_string(milliseconds / 1000) + "." + fraction + " s on " +
                 std::to_string(run.workers) + (run.workers == 1 ? " worker" : " workers")));
}

void ConsoleSession::ListCases(const UTF16String& inArguments) {
    CaseCollector collector(selection.Pattern());
    Guarded(kCasesName, [&] {
        vaziduze::oUTF16StringStream listing;
        {
            // The inner block ends both scopes before anything is written, so by then the driver
            // has no filter and traces to the reply stream again.
            const CollectingScope collecting(collector, listing, reply);
            const MonitoredCommand command(monitor);
            quorunittesting::TestDriver::Instance()->List(inArguments);
        }
        // All lines are built before the first is written, so an exception while escaping leaves
        // no half-written listing.
        std::vector<UTF16String> lines;
        lines.reserve(collector.Paths().size());
        for (const UTF16String& path : collector.Paths()) {
            // "root.suite.case" becomes "suite.case" before escaping. A path shorter than the five
            // units of the prefix would make substr throw, which Guarded reports.
            lines.push_back(CasePath::Escape(path.substr(kRootPrefix.size())));
            if (report != nullptr) {
                // The report gets the full path, with prefix and unescaped; the view points into
                // the collector, which lives until this method returns.
                report->CaseListed(std::u16string_view(path.data(), path.size()));
            }
        }
        if (casesFile != nullptr) {
            // Also called with no lines when nothing was selected; the reply stream then gets no
            // case paths.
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
        // A command registered without a help text still appears, by its bare name.
        WriteLine(reply, u"    " + (command.help.empty() ? command.name : command.help));
    }
}

// Both escaped exceptions and unknown commands end here and count as host errors; notes that must
// not do so call WriteDiagnostic directly.
void ConsoleSession::ReportError(const UTF16String& inMessage) {
    // Whatever the command wrote so far comes first.
    reply.flush();
    WriteDiagnostic(errors, inMessage);
    status.Record(ExitStatus::kHostError);
}

} // namespace quorun

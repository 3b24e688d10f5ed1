#include "HostApplication.h"

#include "CaseSelection.h"
#include "CasesFile.h"
#include "ConsoleSession.h"
#include "EnvironmentError.h"
#include "ExceptionText.h"
#include "HostSettings.h"
#include "LibrarySession.h"
#include "LineOutput.h"
#include "ModuleCommands.h"
#include "ModuleLoading.h"
#include "PresentedTrace.h"
#include "ProcessSetup.h"
#include "RunMonitor.h"
#include "SessionReports.h"
#include "StandardStreams.h"
#include "StreamLineReader.h"
#include "TerminalLineReader.h"
#include "UsageError.h"

#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/ModuleSet.h>

#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quorun {

namespace {

// Tells the run monitor what the host is doing, so that an exit from a module's code is
// reported; when it goes, it sets inActivityAfter (a static text; null: the host itself ends).
class ActivityScope {
public:
    ActivityScope(RunMonitor& inMonitor, const char* inActivityAfter)
        : monitor(inMonitor), after(inActivityAfter) {}
    ~ActivityScope() { monitor.SetActivity(after); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;

private:
    RunMonitor& monitor;
    const char* after;
};

// Lends the session's modules to its reports while it lives (the modules go first).
class ModulesOfReports {
public:
    ModulesOfReports(SessionReports* inReports, const quorunittesting::host::ModuleSet& inModules)
        : reports(inReports) {
        if (reports != nullptr) {
            reports->SetModules(&inModules);
        }
    }
    ~ModulesOfReports() {
        if (reports != nullptr) {
            reports->SetModules(nullptr);
        }
    }
    ModulesOfReports(const ModulesOfReports&) = delete;
    ModulesOfReports& operator=(const ModulesOfReports&) = delete;

private:
    SessionReports* reports;
};

// Lets the progress line of the session's reports ask a run spread over workers how many of them
// hold cases, while that run lives.
class BusyWorkersOfReports {
public:
    BusyWorkersOfReports(SessionReports* inReports, const quorunittesting::host::IsolatedRun& inRun)
        : reports(inReports) {
        if (reports != nullptr) {
            reports->SetBusyWorkers([&inRun] { return inRun.BusyWorkers(); });
        }
    }
    ~BusyWorkersOfReports() {
        if (reports != nullptr) {
            reports->SetBusyWorkers(nullptr);
        }
    }
    BusyWorkersOfReports(const BusyWorkersOfReports&) = delete;
    BusyWorkersOfReports& operator=(const BusyWorkersOfReports&) = delete;

private:
    SessionReports* reports;
};

// Executes one console line, telling the run monitor so while it runs.
ConsoleSession::Next ExecuteLine(ConsoleSession& inSession, RunMonitor& inMonitor,
                                 const std::string& inLine) {
    inMonitor.SetActivity("a console line was executing");
    const ConsoleSession::Next next = inSession.Execute(inLine);
    inMonitor.SetActivity("quorun was reading console lines");
    return next;
}

// Executes the reader's lines; true when the line "exit" ended the session (or, with
// inEndOnAbandon, a second interrupt that abandoned a run), false at the end of the input.
bool ExecuteUntilExit(ConsoleSession& inSession, RunMonitor& inMonitor, LineReader& inReader,
                      bool inEndOnAbandon) {
    std::string line;
    while (inReader.ReadLine(line)) {
        if (ExecuteLine(inSession, inMonitor, line) == ConsoleSession::Next::Exit ||
            (inEndOnAbandon && inSession.RunAbandoned())) {
            return true;
        }
    }
    return false;
}

// Marks the time spent waiting for a typed line, when an interrupt cancels the line.
class PromptingReader : public LineReader {
public:
    PromptingReader(LineReader& inReader, RunMonitor& inMonitor)
        : reader(inReader), monitor(inMonitor) {}
    bool ReadLine(std::string& outLine) override {
        monitor.BeginPrompt();
        const bool read = reader.ReadLine(outLine);
        monitor.EndPrompt();
        return read;
    }

private:
    LineReader& reader;
    RunMonitor& monitor;
};

// Whether the session's runs go to isolated workers: as the options say, and by default in an
// interactive session (no console line given, standard input a terminal).
bool RunsIsolated(const HostSettings& inSettings) {
    if (!quorunittesting::host::IsolationAvailable()) {
        if (inSettings.IsolationChoice() == CommandLine::Isolation::On || inSettings.Jobs() != 0 ||
            inSettings.Shuffles()) {
            throw UsageError("--isolate, --jobs and --shuffle are not available on this platform "
                             "yet");
        }
        return false;
    }
    switch (inSettings.IsolationChoice()) {
    case CommandLine::Isolation::On:
        return true;
    case CommandLine::Isolation::Off:
        return false;
    case CommandLine::Isolation::Default:
        break;
    }
    return inSettings.Jobs() != 0 || inSettings.Shuffles() ||
           (inSettings.ConsoleLines().empty() && StandardInputIsTerminal());
}

// A seed for --shuffle without --seed: 64 bits of the system's randomness.
std::uint64_t DrawSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
}

std::string ErrorText(int inError) {
    const char* text = std::strerror(inError);
    return text != nullptr ? text : "error " + std::to_string(inError);
}

} // namespace

HostApplication::HostApplication()
    : out(vaziduze::utility::streams::UTF16Out()), err(vaziduze::utility::streams::UTF16Err()) {}

int HostApplication::Run(int inArgumentCount, const char* const* inArguments) {
    FillClosedStandardDescriptors();
    const int code = RunCommandLine(inArgumentCount, inArguments);
    return ReportLostOutput() ? ExitStatus::kHostError : code;
}

int HostApplication::RunCommandLine(int inArgumentCount, const char* const* inArguments) {
    try {
        const HostSettings settings =
            HostSettings::Read(inArgumentCount, inArguments, ProcessEnvironment());
        if (settings.WantsHelp()) {
            WriteTextLines(out, CommandLine::UsageText());
            return ExitStatus::kSuccess;
        }
        return RunSession(settings);
    } catch (const UsageError& inError) {
        ReportFatal(ExceptionText(inError) + " (try 'quorun --help')");
    } catch (const EnvironmentError& inError) {
        ReportFatal(ExceptionText(inError));
    } catch (...) {
        ReportFatal(CurrentExceptionText());
    }
    return ExitStatus::kHostError;
}

bool HostApplication::ReportLostOutput() {
    FlushStandardStreams();
    out.flush();
    const int error = vaziduze::utility::streams::FirstWriteError(out);
    if (error == 0) {
        return false;
    }
    if (!lostOutputReported) {
        lostOutputReported = true;
        ReportFatal("standard output: " + ErrorText(error));
    }
    return true;
}

int HostApplication::RunSession(const HostSettings& inSettings) {
    if (!inSettings.ShardStatusFile().empty()) {
        ShardSettings::TouchStatusFile(inSettings.ShardStatusFile());
    }
    CaseSelection selection(inSettings.Shards());
    selection.SetPattern(inSettings.Filter());
    // In an isolated session the workers keep the timeout: a case that runs too long ends its
    // worker, not the session.
    const bool isolated = RunsIsolated(inSettings);
    RunMonitor monitor(isolated ? 0 : inSettings.TimeoutSeconds());
    std::unique_ptr<PresentedTrace> presented;
    if (inSettings.Brief() || inSettings.Colour(StandardOutputShowsColour())) {
        presented = std::make_unique<PresentedTrace>(
            out, inSettings.Brief(), inSettings.Colour(StandardOutputShowsColour()));
    }
    std::unique_ptr<SessionReports> reports;
    if (!OpenReports(inSettings, presented.get(), reports)) {
        return ExitStatus::kHostError;
    }
    // The monitor tells the reports of every test case and finishes them from its signal,
    // exit and timeout paths.
    monitor.SetReport(reports.get());
    int code = RunConsole(inSettings, selection, monitor, reports.get(),
                          presented ? *presented : out, isolated);
    monitor.SetReport(nullptr);
    if (reports) {
        // The status the reports end with is the one quorun exits with, a lost standard
        // output included.
        if (ReportLostOutput()) {
            status.Record(ExitStatus::kHostError);
            code = status.Code();
        }
        reports->Finish(code);
        const std::string error = reports->FirstError();
        if (!error.empty()) {
            ReportFatal(error);
            status.Record(ExitStatus::kHostError);
            return status.Code();
        }
    }
    return code;
}

bool HostApplication::OpenReports(const HostSettings& inSettings, PresentedTrace* inPresentation,
                                  std::unique_ptr<SessionReports>& outReports) {
    try {
        outReports = std::make_unique<SessionReports>(inSettings, err);
        outReports->SetPresentation(inPresentation);
        if (outReports->Empty()) {
            outReports.reset();
        }
        return true;
    } catch (const std::exception& inError) {
        ReportFatal(inError.what());
    }
    return false;
}

int HostApplication::RunConsole(const HostSettings& inSettings, CaseSelection& inSelection,
                                RunMonitor& inMonitor, SessionReports* inReports,
                                vaziduze::UTF16OutputStream& inReply, bool inIsolated) {
    // Destroyed in reverse order: the module commands go, the library terminates, deleting
    // every test, and only then are the modules unloaded. Until they are, the code of the
    // modules (test destructors, static destructors) may still end the process.
    const ActivityScope hostEnding(inMonitor, nullptr);
    quorunittesting::host::ModuleSet modules;
    const LibrarySession library;
    const ModuleCommands moduleCommands(modules, err);
    const ActivityScope sessionEnding(inMonitor, "the session was ending");
    // Before any module's code runs: an exit or a fatal signal in a static initialiser or a
    // factory is reported as well as one in a test body.
    inMonitor.WatchStartUp();
    inMonitor.SetActivity("the modules were loading");
    if (!LoadModules(inSettings.ModuleFiles(), modules, err)) {
        return ExitStatus::kHostError;
    }
    inMonitor.SetActivity("the registered tests were being installed");
    if (!InstallRegisteredTests(inSettings.ModuleFiles(), err)) {
        return ExitStatus::kHostError;
    }
    inMonitor.Install();
    inMonitor.SetActivity("quorun was reading console lines");
    const ModulesOfReports modulesOfReports(inReports, modules);
    // From now on a module whose initialiser throws is refused and the session goes on.
    modules.SetInitialiserTrial(true);

    ConsoleSession session(inReply, err, status, inMonitor, inSelection, inReports);
    CasesFile casesFile(inSettings.CasesFile());
    if (!inSettings.CasesFile().empty()) {
        session.SetCasesFile(&casesFile);
    }
    session.SetChoices(inSettings.Choices());
    std::unique_ptr<quorunittesting::host::IsolatedRun> isolatedRun;
    std::unique_ptr<BusyWorkersOfReports> busyWorkers;
    if (inIsolated) {
        quorunittesting::host::IsolationSettings isolation = IsolationSettingsOf(inSettings);
        isolation.processEnded = [inReports](quorunittesting::host::CaseOutcomeKind inKind) {
            if (inReports != nullptr) {
                inReports->SetNextOutcome(inKind);
            }
        };
        isolatedRun = std::make_unique<quorunittesting::host::IsolatedRun>(isolation, modules);
        session.SetIsolatedRun(isolatedRun.get(), inSettings.Jobs() != 0);
        if (inSettings.Jobs() != 0) {
            busyWorkers = std::make_unique<BusyWorkersOfReports>(inReports, *isolatedRun);
        }
    }
    if (inSettings.ConsoleLines().empty()) {
        ReadLines(session, inMonitor, inSettings.ProgramName().c_str());
    } else {
        ExecuteLines(session, inMonitor, inSettings.ConsoleLines());
    }
    return status.Code();
}

quorunittesting::host::IsolationSettings
HostApplication::IsolationSettingsOf(const HostSettings& inSettings) {
    quorunittesting::host::IsolationSettings isolation;
    isolation.workerProgram = quorunittesting::host::ThisProgram();
    const unsigned jobs = inSettings.Jobs();
    isolation.jobs = jobs == CommandLine::kAutomaticJobs ? quorunittesting::host::UsableProcessors()
                                                         : (jobs == 0 ? 1 : jobs);
    isolation.timeoutSeconds = inSettings.TimeoutSeconds();
    isolation.shuffle = inSettings.Shuffles();
    if (isolation.shuffle) {
        isolation.shuffleSeed = inSettings.HasSeed() ? inSettings.Seed() : DrawSeed();
        if (!inSettings.HasSeed()) {
            // The order can be had again with the seed it came from.
            WriteDiagnostic(err, FromUTF8("--seed " + std::to_string(isolation.shuffleSeed)));
        }
    }
    isolation.diagnose = [this](const vaziduze::UTF16String& inMessage) {
        WriteDiagnostic(err, inMessage);
    };
    return isolation;
}

void HostApplication::ExecuteLines(ConsoleSession& inSession, RunMonitor& inMonitor,
                                   const std::vector<std::string>& inLines) {
    for (const std::string& line : inLines) {
        // A second interrupt that abandoned a run ends a batch session.
        if (ExecuteLine(inSession, inMonitor, line) == ConsoleSession::Next::Exit ||
            inSession.RunAbandoned()) {
            return;
        }
    }
}

void HostApplication::ReadLines(ConsoleSession& inSession, RunMonitor& inMonitor,
                                const char* inProgramName) {
    if (StandardInputIsTerminal()) {
        ReadTerminalLines(inSession, inMonitor, inProgramName);
        return;
    }
    StreamLineReader reader(0);
    ExecuteUntilExit(inSession, inMonitor, reader, true);
    if (reader.Error() != 0) {
        ReportFatal("standard input: " + ErrorText(reader.Error()));
        status.Record(ExitStatus::kHostError);
    }
}

void HostApplication::ReadTerminalLines(ConsoleSession& inSession, RunMonitor& inMonitor,
                                        const char* inProgramName) {
    const TerminalLocale locale;
    TerminalLineReader reader(inProgramName);
    reader.CancelLineOnInterrupt([&inMonitor] { return inMonitor.TakePromptInterrupt(); },
                                 inMonitor.PromptInterruptDescriptor());
    WriteLine(out, u"Type 'help' for the console commands, 'exit' to leave.");
    PromptingReader prompting(reader, inMonitor);
    if (!ExecuteUntilExit(inSession, inMonitor, prompting, false)) {
        // End of input (Ctrl-D): leave the shell's prompt on a line of its own.
        WriteLine(out, u"");
    }
}

void HostApplication::ReportFatal(const std::string& inMessage) {
    WriteDiagnostic(err, FromUTF8(inMessage));
}

} // namespace quorun

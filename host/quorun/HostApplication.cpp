#include "HostApplication.h"

#include "CaseSelection.h"
#include "CommandLine.h"
#include "ConsoleSession.h"
#include "DroppedRegistrations.h"
#include "ExceptionText.h"
#include "LibrarySession.h"
#include "LineOutput.h"
#include "ModuleCommands.h"
#include "RunMonitor.h"
#include "StreamLineReader.h"
#include "TerminalLineReader.h"
#include "UsageError.h"

#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/ModuleSet.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <cstdio>
#include <io.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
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

// Tells the run monitor what the host is doing, so that an exit from a module's code is
// reported; when it goes, it sets inActivityAfter (a static text; null: the host itself ends).
class ActivityScope {
public:
    explicit ActivityScope(const char* inActivityAfter) : after(inActivityAfter) {}
    ~ActivityScope() { RunMonitor::SetActivity(after); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;

    // inActivity: a static text.
    static void Set(const char* inActivity) noexcept { RunMonitor::SetActivity(inActivity); }

private:
    const char* after;
};

// Executes one console line, telling the run monitor so while it runs.
ConsoleSession::Next ExecuteLine(ConsoleSession& inSession, const std::string& inLine) {
    ActivityScope::Set("a console line was executing");
    const ConsoleSession::Next next = inSession.Execute(inLine);
    ActivityScope::Set("quorun was reading console lines");
    return next;
}

// Executes the reader's lines; true when the line "exit" ended the session, false at the end
// of the input.
bool ExecuteUntilExit(ConsoleSession& inSession, LineReader& inReader) {
    std::string line;
    while (inReader.ReadLine(line)) {
        if (ExecuteLine(inSession, line) == ConsoleSession::Next::Exit) {
            return true;
        }
    }
    return false;
}

// Marks the time spent waiting for a typed line, when an interrupt cancels the line.
class PromptingReader : public LineReader {
public:
    explicit PromptingReader(LineReader& inReader) : reader(inReader) {}
    bool ReadLine(std::string& outLine) override {
        RunMonitor::BeginPrompt();
        const bool read = reader.ReadLine(outLine);
        RunMonitor::EndPrompt();
        return read;
    }

private:
    LineReader& reader;
};

// Makes the calling thread's character type UTF-8 while it lives, when the user's locale is of
// another encoding (such as "C"): the line editor then reads and shows UTF-8.
class ThreadUTF8Locale {
public:
    ThreadUTF8Locale() {
#if !defined(_WIN32)
        const char* codeset = nl_langinfo(CODESET);
        if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) {
            return;
        }
        utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) {
            previous = uselocale(utf8);
        }
#endif
    }
    ~ThreadUTF8Locale() {
#if !defined(_WIN32)
        if (utf8 != static_cast<locale_t>(nullptr)) {
            uselocale(previous);
            freelocale(utf8);
        }
#endif
    }
    ThreadUTF8Locale(const ThreadUTF8Locale&) = delete;
    ThreadUTF8Locale& operator=(const ThreadUTF8Locale&) = delete;

private:
#if !defined(_WIN32)
    locale_t utf8 = static_cast<locale_t>(nullptr);
    locale_t previous = static_cast<locale_t>(nullptr);
#endif
};

// While a module loads, an exception escaping one of its static initialisers ends the process
// (through std::terminate, as the language rules): it is reported naming the module's file,
// with status 2, instead of the runtime's own message.
class LoadingScope {
public:
    explicit LoadingScope(const std::string& inFile) {
        file = &inFile;
        previous = std::set_terminate(&LoadingScope::OnTerminate);
    }
    ~LoadingScope() {
        std::set_terminate(previous);
        file = nullptr;
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    [[noreturn]] static void OnTerminate() {
        std::string reason = "the process was terminated";
        if (std::current_exception() != nullptr) {
            try {
                std::rethrow_exception(std::current_exception());
            } catch (...) {
                reason = "its initialisation threw: " + CurrentExceptionText();
            }
        }
        WriteDiagnostic(vaziduze::utility::streams::UTF16Err(),
                        FromUTF8("cannot load module '" + *file + "': " + reason));
        std::_Exit(ExitStatus::kHostError);
    }

    static const std::string* file;
    std::terminate_handler previous;
};

const std::string* LoadingScope::file = nullptr;

// Fills each of the descriptors 0 to 2 that is closed with /dev/null, opened so that using it
// fails as the closed descriptor would have (reading standard output, writing standard input):
// no file opened later (a module, a report) can become a standard stream by accident, and a
// closed standard stream still reports its loss.
void FillClosedStandardDescriptors() {
#if !defined(_WIN32)
    const int unusable[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            const int opened = open("/dev/null", unusable[descriptor] | O_CLOEXEC);
            if (opened >= 0 && opened != descriptor) {
                dup2(opened, descriptor); // dup2 clears close-on-exec, as a standard stream wants
                close(opened);
            } else if (opened == descriptor) {
                fcntl(descriptor, F_SETFD, 0);
            }
        }
    }
#endif
}

unsigned TimeoutSeconds(const CommandLine& inCommandLine) {
    if (inCommandLine.HasTimeout()) {
        return inCommandLine.TimeoutSeconds();
    }
    const char* fromEnvironment = std::getenv("QUORUN_TIMEOUT");
    if (fromEnvironment == nullptr || *fromEnvironment == '\0') {
        return 0;
    }
    return CommandLine::ParseTimeout(fromEnvironment, "QUORUN_TIMEOUT");
}

// Whether the session's runs go to isolated workers: as the options say, and by default in an
// interactive session (no console line given, standard input a terminal).
bool RunsIsolated(const CommandLine& inCommandLine) {
    if (!quorunittesting::host::IsolationAvailable()) {
        if (inCommandLine.IsolationChoice() == CommandLine::Isolation::On ||
            inCommandLine.Jobs() != 0 || inCommandLine.Shuffles()) {
            throw UsageError(
                "--isolate, --jobs and --shuffle are not available on this platform yet");
        }
        return false;
    }
    switch (inCommandLine.IsolationChoice()) {
    case CommandLine::Isolation::On:
        return true;
    case CommandLine::Isolation::Off:
        return false;
    case CommandLine::Isolation::Default:
        break;
    }
    return inCommandLine.Jobs() != 0 || inCommandLine.Shuffles() ||
           (inCommandLine.ConsoleLines().empty() && RunsOnTerminal());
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
    const char* programName = inArgumentCount > 0 ? inArguments[0] : "quorun";
    try {
        const CommandLine commandLine = CommandLine::Parse(inArgumentCount, inArguments);
        if (commandLine.WantsHelp()) {
            WriteTextLines(out, CommandLine::UsageText());
            return ExitStatus::kSuccess;
        }
        return RunSession(commandLine, programName);
    } catch (const UsageError& inError) {
        ReportFatal(ExceptionText(inError) + " (try 'quorun --help')");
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
    ReportFatal("standard output: " + ErrorText(error));
    return true;
}

int HostApplication::RunSession(const CommandLine& inCommandLine, const char* inProgramName) {
    ShardSettings shards;
    try {
        shards = ShardSettings::FromEnvironment();
    } catch (const UsageError& inError) {
        ReportFatal(inError.what());
        return ExitStatus::kHostError;
    }
    CaseSelection selection(shards);
    // In an isolated session the workers keep the timeout: a case that runs too long ends its
    // worker, not the session.
    const bool isolated = RunsIsolated(inCommandLine);
    RunMonitor monitor(isolated ? 0 : TimeoutSeconds(inCommandLine));
    std::unique_ptr<quorunittesting::host::JUnitReport> report;
    if (!OpenReport(inCommandLine, report)) {
        return ExitStatus::kHostError;
    }
    // The monitor tells the report of every test case and finishes it from its signal, exit
    // and timeout paths.
    monitor.SetReport(report.get());
    const int code =
        RunConsole(inCommandLine, inProgramName, selection, monitor, report.get(), isolated);
    monitor.SetReport(nullptr);
    if (report) {
        report->Finish();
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
                                CaseSelection& inSelection, RunMonitor& inMonitor,
                                quorunittesting::host::JUnitReport* inReport, bool inIsolated) {
    // Destroyed in reverse order: the module commands go, the library terminates, deleting
    // every test, and only then are the modules unloaded. Until they are, the code of the
    // modules (test destructors, static destructors) may still end the process.
    const ActivityScope hostEnding(nullptr);
    quorunittesting::host::ModuleSet modules;
    const LibrarySession library;
    const ModuleCommands moduleCommands(modules, err);
    const ActivityScope sessionEnding("the session was ending");
    // Before any module's code runs: an exit from a static initialiser or a factory is
    // reported as well as one from a test body.
    RunMonitor::WatchExitsFromStartUp();
    ActivityScope::Set("the modules were loading");
    if (!LoadModules(inCommandLine.ModuleFiles(), modules)) {
        return ExitStatus::kHostError;
    }
    ActivityScope::Set("the registered tests were being installed");
    if (!InstallTests(inCommandLine)) {
        return ExitStatus::kHostError;
    }
    inMonitor.Install();
    ActivityScope::Set("quorun was reading console lines");

    ConsoleSession session(out, err, status, inMonitor, inSelection, inReport);
    std::unique_ptr<quorunittesting::host::IsolatedRun> isolatedRun;
    if (inIsolated) {
        quorunittesting::host::IsolationSettings settings;
        // The program this process runs, whatever has become of its file since.
        settings.workerProgram = "/proc/self/exe";
        const unsigned jobs = inCommandLine.Jobs();
        settings.jobs = jobs == CommandLine::kAutomaticJobs
                            ? quorunittesting::host::UsableProcessors()
                            : (jobs == 0 ? 1 : jobs);
        settings.timeoutSeconds = TimeoutSeconds(inCommandLine);
        settings.shuffle = inCommandLine.Shuffles();
        if (settings.shuffle) {
            settings.shuffleSeed = inCommandLine.HasSeed() ? inCommandLine.Seed() : DrawSeed();
            if (!inCommandLine.HasSeed()) {
                // The order can be had again with the seed it came from.
                WriteDiagnostic(err, FromUTF8("--seed " + std::to_string(settings.shuffleSeed)));
            }
        }
        settings.diagnose = [this](const vaziduze::UTF16String& inMessage) {
            WriteDiagnostic(err, inMessage);
        };
        isolatedRun = std::make_unique<quorunittesting::host::IsolatedRun>(settings, modules);
        isolatedRun->SetReport(inReport);
        session.SetIsolatedRun(isolatedRun.get(), jobs != 0);
    }
    if (inCommandLine.ConsoleLines().empty()) {
        ReadLines(session, inProgramName);
    } else {
        ExecuteLines(session, inCommandLine.ConsoleLines());
    }
    return status.Code();
}

bool HostApplication::LoadModules(const std::vector<std::string>& inFiles,
                                  quorunittesting::host::ModuleSet& inModules) {
    // Told of every registration the registry drops while a module loads: the name is taken
    // by a module loaded before (or by this one), whose test stays.
    const DroppedRegistrations dropped;
    for (const std::string& file : inFiles) {
        try {
            const LoadingScope loading(file);
            inModules.Load(file);
            dropped.Report(file, err);
        } catch (const quorunittesting::host::ModuleError& inError) {
            dropped.Report(file, err);
            ReportFatal(ExceptionText(inError));
            return false;
        }
    }
    return true;
}

bool HostApplication::InstallTests(const CommandLine& inCommandLine) {
    try {
        quorunittesting::TestRegistry::InstallRegisteredTests();
        return true;
    } catch (...) {
        ReportFatal("cannot install the registered tests of " +
                    ModuleList(inCommandLine.ModuleFiles()) +
                    ": a factory threw: " + CurrentExceptionText());
    }
    return false;
}

std::string HostApplication::ModuleList(const std::vector<std::string>& inFiles) {
    if (inFiles.empty()) {
        return "the host";
    }
    std::string list = inFiles.size() == 1 ? "module " : "the modules ";
    for (std::size_t index = 0; index < inFiles.size(); ++index) {
        list += (index == 0 ? "'" : ", '") + inFiles[index] + "'";
    }
    return list;
}

void HostApplication::ExecuteLines(ConsoleSession& inSession,
                                   const std::vector<std::string>& inLines) {
    for (const std::string& line : inLines) {
        if (ExecuteLine(inSession, line) == ConsoleSession::Next::Exit) {
            return;
        }
    }
}

void HostApplication::ReadLines(ConsoleSession& inSession, const char* inProgramName) {
    if (RunsOnTerminal()) {
        ReadTerminalLines(inSession, inProgramName);
        return;
    }
    StreamLineReader reader(0);
    ExecuteUntilExit(inSession, reader);
    if (reader.Error() != 0) {
        ReportFatal("standard input: " + ErrorText(reader.Error()));
        status.Record(ExitStatus::kHostError);
    }
}

void HostApplication::ReadTerminalLines(ConsoleSession& inSession, const char* inProgramName) {
    // The line editor measures and edits characters of the user's locale; lines are UTF-8 in
    // any locale, as piped lines are.
    std::setlocale(LC_CTYPE, "");
    const ThreadUTF8Locale utf8;
    TerminalLineReader reader(inProgramName);
    reader.CancelLineOnInterrupt(&RunMonitor::TakePromptInterrupt,
                                 RunMonitor::PromptInterruptDescriptor());
    WriteLine(out, u"Type 'help' for the console commands, 'exit' to leave.");
    PromptingReader prompting(reader);
    if (!ExecuteUntilExit(inSession, prompting)) {
        // End of input (Ctrl-D): leave the shell's prompt on a line of its own.
        WriteLine(out, u"");
    }
}

void HostApplication::ReportFatal(const std::string& inMessage) {
    WriteDiagnostic(err, FromUTF8(inMessage));
}

} // namespace quorun

/*
 * Spreads each event of a session, such as a run's begin, a case's end or an abort, over the
 * reports that the settings turned on. A report that is off is a null pointer, so each step tests
 * its pointer first. The run's case and failure counts are kept here, set to zero in BeginRun,
 * raised in TestCaseEnded and handed to the JSON report in EndRun. The progress line shares the
 * terminal with other output, which decides the order of several calls. Finish and Abort reach
 * only the three file reports.
 */
#include "SessionReports.h"

#include "OutcomeText.h"

#include "CasePath.h"
#include "HostSettings.h"
#include "ProcessSetup.h"

#include <cstring>
#include <stdexcept>

namespace quorun {

namespace {

const char16_t kRoot[] = u"root";

// Whether the path below the root needs no escape of the case path's form (most do not).
bool IsPlainCasePath(std::u16string_view inPath) {
    if (!inPath.empty() && (inPath.front() == u' ' || inPath.back() == u' ')) {
        return false;
    }
    for (const char16_t unit : inPath) {
        // Control characters, DEL, the backslash and any surrogate, even one of a valid pair, send
        // the path through the escape.
        if (unit < 0x20 || unit == 0x7F || unit == u'\\' || (unit >= 0xD800 && unit <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

// The case path "test.cases" shows for a qualified path.
void CasePathOf(std::u16string_view inQualifiedPath, std::u16string& outCasePath) {
    const std::u16string_view root(kRoot);
    std::u16string_view below = inQualifiedPath;
    // For example, "root.Math.Add" becomes "Math.Add", and "root" alone becomes the empty path,
    // which counts as plain.
    if (below.substr(0, root.size()) == root) {
        below.remove_prefix(root.size());
        if (!below.empty() && below.front() == u'.') {
            below.remove_prefix(1);
        }
    }
    if (IsPlainCasePath(below)) {
        outCasePath.assign(below);
        return;
    }
    const vaziduze::UTF16String escaped =
        CasePath::Escape(vaziduze::UTF16String(below.data(), below.size()));
    outCasePath.assign(escaped.data(), escaped.size());
}

// An empty path means that the report was not asked for and gives null. The trailing arguments,
// here the case path function, go to the report's constructor after the path.
template <typename Report, typename... Arguments>
std::unique_ptr<Report> Open(const std::string& inPath, Arguments... inArguments) {
    return inPath.empty() ? nullptr : std::make_unique<Report>(inPath, inArguments...);
}

using NamedReports = std::vector<std::pair<const char*, std::string>>;

// Two report options that name one file would write over each other.
void RefuseSharedFiles(const NamedReports& inReports) {
    for (std::size_t first = 0; first < inReports.size(); ++first) {
        for (std::size_t second = first + 1; second < inReports.size(); ++second) {
            const std::string& path = inReports[second].second;
            // Empty paths are passed over, or two options left out could count as one file. With
            // three reports the pairs compared are 0-1, 0-2 and 1-2.
            if (!inReports[first].second.empty() && !path.empty() &&
                IsSameFile(inReports[first].second, path)) {
                throw std::runtime_error("cannot write the report '" + path +
                                         "': " + inReports[second].first +
                                         " names the same file as " + inReports[first].first);
            }
        }
    }
}

} // namespace

SessionReports::SessionReports(const HostSettings& inSettings,
                               vaziduze::UTF16OutputStream& inErrors) {
    const NamedReports named = {{"--junit", inSettings.ReportFile()},
                                {"--json", inSettings.JsonFile()},
                                {"--tap", inSettings.TapFile()}};
    // Checked before anything is opened, so that a clash between files that already exist is
    // refused before a report opens either.
    RefuseSharedFiles(named);
    junit = Open<quorunittesting::host::JUnitReport>(inSettings.ReportFile());
    json = Open<quorunittesting::host::JsonLinesReport>(inSettings.JsonFile(), &CasePathOf);
    tap = Open<quorunittesting::host::TapReport>(inSettings.TapFile(), &CasePathOf);
    // Opening creates the files: only now can two names of one new file be told apart.
    RefuseSharedFiles(named);
    // A negative number means no list of slowest cases; zero still makes one, with a limit of 0.
    if (inSettings.Durations() >= 0) {
        slowest = std::make_unique<SlowestCases>(inErrors,
                                                 static_cast<std::size_t>(inSettings.Durations()));
    }
    if (inSettings.Annotate()) {
        annotations = std::make_unique<FailureAnnotations>(inErrors);
    }
    if (ProgressLine::Fits(inSettings.Brief())) {
        progress = std::make_unique<ProgressLine>();
    }
}

void SessionReports::SetPresentation(PresentedTrace* inPresentation) noexcept {
    presentation = inPresentation;
    // The presentation gets a plain pointer to the progress line, null when there is none; the
    // line stays owned here.
    if (presentation != nullptr) {
        presentation->SetProgress(progress.get());
    }
}

void SessionReports::SetModules(const quorunittesting::host::ModuleSet* inModules) noexcept {
    modules = inModules;
    if (annotations) {
        annotations->SetModules(inModules);
    }
}

SessionReports::~SessionReports() = default;

void SessionReports::BeginRun(std::u16string_view inPath) {
    runCases = 0;
    runFailed = 0;
    if (slowest) {
        slowest->BeginRun();
    }
    if (presentation != nullptr) {
        presentation->BeginRun();
    }
    if (progress) {
        // A total set by SetRunTotal serves one run: it is handed on and put back to zero, so a
        // run that was not given one starts with 0 instead of the last run's number.
        progress->BeginRun(runTotal);
        runTotal = 0;
    }
    if (junit) {
        junit->BeginRun();
    }
    if (json) {
        json->BeginRun(inPath);
    }
}

void SessionReports::EndRun(bool inCompleted) noexcept {
    if (junit) {
        junit->EndRun();
    }
    // Called as a run's scope ends, also when the run threw: what cannot be written for want
    // of memory is left out rather than ending the process.
    try {
        if (json) {
            json->EndRun(runCases, runFailed, inCompleted);
        }
        // The progress line ends before the presentation and the slowest cases have their turn, so
        // that it is off the terminal when they write. An exception in one step skips the steps
        // after it.
        if (progress) {
            progress->EndRun();
        }
        if (presentation != nullptr) {
            presentation->EndRun();
        }
        if (slowest) {
            slowest->EndRun();
        }
    } catch (const std::exception&) {
    }
}

void SessionReports::CaseListed(std::u16string_view inQualifiedPath) {
    if (json) {
        // Without modules the event is still written, with an empty module file.
        const vaziduze::UTF16String module =
            modules != nullptr ? FailureAnnotations::ModuleFile(modules, inQualifiedPath)
                               : vaziduze::UTF16String();
        json->CaseListed(inQualifiedPath, std::u16string_view(module.data(), module.size()));
    }
}

void SessionReports::TestCaseStarted(std::u16string_view inQualifiedPath) {
    if (junit) {
        junit->TestCaseStarted(inQualifiedPath);
    }
    if (json) {
        json->TestCaseStarted(inQualifiedPath);
    }
    if (tap) {
        tap->TestCaseStarted(inQualifiedPath);
    }
    if (presentation != nullptr) {
        presentation->CaseStarted();
    }
}

void SessionReports::TestCaseEnded(const quorunittesting::TestCaseResult& inResult) {
    // Counts cases, not tries, because a try that will be repeated goes to TestCaseRetried
    // instead.
    ++runCases;
    if (quorunittesting::host::OutcomeText::Failed(inResult.kind)) {
        ++runFailed;
    }
    if (junit) {
        junit->TestCaseEnded(inResult);
    }
    if (json) {
        json->TestCaseEnded(inResult);
    }
    if (tap) {
        tap->TestCaseEnded(inResult);
    }
    if (slowest) {
        slowest->CaseEnded(inResult);
    }
    if (annotations) {
        // Annotations go to the error stream, where the progress line may be standing, so the line
        // is cleared first. It hears of the case last, after the other reports have had their
        // output.
        if (progress) {
            progress->Clear();
        }
        annotations->CaseEnded(inResult);
    }
    if (presentation != nullptr) {
        presentation->CaseEnded(inResult);
    }
    if (progress) {
        progress->CaseEnded(inResult);
    }
}

// The counts stay untouched here. A case that fails twice and then passes gives the event stream
// three ended tries, but adds 1 to runCases and 0 to runFailed.
void SessionReports::TestCaseRetried(const quorunittesting::TestCaseResult& inResult,
                                     std::u16string_view inNote) {
    if (junit) {
        junit->TestCaseRetried(inNote);
    }
    // Each try the event stream saw start ends there too; the run's counts go by the last try.
    if (json) {
        json->TestCaseEnded(inResult);
    }
    if (presentation != nullptr) {
        presentation->TryFailed();
    }
}

void SessionReports::ClearProgress() noexcept {
    if (progress) {
        progress->Clear();
    }
}

void SessionReports::Finish(int inStatus) noexcept {
    if (junit) {
        junit->Finish();
    }
    if (json) {
        json->Finish(inStatus);
    }
    if (tap) {
        tap->Finish();
    }
}

// May run inside a signal handler, so it only passes its arguments on: nothing here allocates or
// touches the error stream. The exit status goes to the JSON report alone.
void SessionReports::Abort(const char* inType, const char* inMessage, int inStatus) noexcept {
    if (junit) {
        junit->Abort(inType, inMessage);
    }
    if (json) {
        json->Abort(inType, inMessage, inStatus);
    }
    if (tap) {
        tap->Abort(inType, inMessage);
    }
}

std::string SessionReports::FirstError() const {
    const auto failed = [](const std::string& inPath, int inError) {
        return "cannot write the report '" + inPath + "': " + std::strerror(inError);
    };
    // Looks in the order JUnit, JSON, TAP and stops at the first report with a nonzero error
    // number, so later failures are not mentioned.
    if (junit && junit->FirstError() != 0) {
        return failed(junit->Path(), junit->FirstError());
    }
    if (json && json->FirstError() != 0) {
        return failed(json->Path(), json->FirstError());
    }
    if (tap && tap->FirstError() != 0) {
        return failed(tap->Path(), tap->FirstError());
    }
    return {};
}

} // namespace quorun

/*
 * Writes a test session to a file as JSON objects, one per line, from the session's start through
 * its runs and cases to its end. The methods build each line in strings held by State and hand it
 * to a LineReportFile. TestCaseStarted prepares most of the "case-ended" line in advance, so that
 * TestCaseEnded, or Abort if the case is cut short, only has to complete it. The atomic flags tell
 * Abort whether a case and a run are open. Finish and Abort both write the closing line, and
 * whichever comes first ends the file.
 */
#include <quorunittesting/host/JsonLinesReport.h>

#include "FixedText.h"
#include "JsonText.h"
#include "LineReportFile.h"
#include "OutcomeText.h"

#include <atomic>
#include <chrono>

namespace quorunittesting {
namespace host {

namespace {

constexpr std::size_t kAbortCapacity = 16 * 1024;

// Taken from the steady clock, so a change of the system time does not distort a case's duration.
// Only differences between two values mean anything.
std::int64_t NowMicroseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes the leading comma itself, so at least one field must already stand in outLine. inName
// goes in unescaped; only inText is escaped.
void AppendString(std::string& outLine, const char* inName, std::u16string_view inText) {
    outLine += ",\"";
    outLine += inName;
    outLine += "\":\"";
    JsonText::Append(outLine, inText);
    outLine += '"';
}

// The status as the process's parent reads it: a Windows exception code (negative as an int,
// 0xC0000005 for an access violation) as the unsigned 32-bit number it is.
std::uint64_t StatusNumber(int inStatus) noexcept {
    // The step through 32 bits matters: -1073741819 becomes 3221225477 (0xC0000005), while a
    // direct cast to 64 bits would extend the sign and give 18446744072635809797.
    return inStatus < 0 ? static_cast<std::uint32_t>(inStatus)
                        : static_cast<std::uint64_t>(inStatus);
}

} // namespace

struct JsonLinesReport::State {
    State(const std::string& inPath, CasePathFunction inCasePath)
        : file(inPath), casePath(inCasePath) {}

    // "event":NAME,"run":N
    std::string Head(const char* inEvent) const {
        std::string line;
        AppendHead(line, inEvent);
        return line;
    }

    // Leaves the object open: callers add their fields, each with a leading comma, and then the
    // closing brace and line end. runText must already hold the current run's number.
    void AppendHead(std::string& outLine, const char* inEvent) const {
        outLine += "{\"event\":\"";
        outLine += inEvent;
        outLine += "\",\"run\":";
        outLine += runText;
    }

    void AppendPaths(std::string& outLine, std::u16string_view inQualifiedPath) {
        casePath(inQualifiedPath, casePathText);
        outLine += ",\"casePath\":\"";
        // Offsets rather than pointers mark the escaped case path, because outLine may reallocate
        // as it grows.
        const std::size_t start = outLine.size();
        JsonText::Append(outLine, casePathText);
        const std::size_t end = outLine.size();
        outLine += "\",\"qualifiedPath\":\"";
        // A case path that needed no escape is the qualified path without "root.": its text
        // is taken again instead of made twice.
        const std::u16string_view root = u"root.";
        if (inQualifiedPath.size() == root.size() + casePathText.size() &&
            inQualifiedPath.substr(0, root.size()) == root &&
            inQualifiedPath.substr(root.size()) == casePathText) {
            // Room first, so that the copy does not move the text it copies.
            outLine.reserve(outLine.size() + root.size() + (end - start) + 1);
            outLine += "root.";
            outLine.append(outLine, start, end - start);
        } else {
            JsonText::Append(outLine, inQualifiedPath);
        }
        outLine += '"';
    }

    // The running case's "case-started" line, and its "case-ended" up to the outcome, which
    // Abort then only completes with the outcome, the time and the text.
    void PrepareCase(std::u16string_view inQualifiedPath) {
        paths.clear();
        AppendPaths(paths, inQualifiedPath);
        scratch.clear();
        AppendHead(scratch, "case-started");
        scratch += paths;
        scratch += "}\n";
        runningHead.clear();
        AppendHead(runningHead, "case-ended");
        runningHead += paths;
        runningHead += ",\"outcome\":\"";
    }

    LineReportFile file;
    CasePathFunction casePath;
    std::u16string casePathText; // reused for each case
    // BeginRun increments this first, so the first run is number 0.
    long long run = -1;
    std::string runText;               // the run's number as text
    std::string paths;                 // the running case's paths, as the events give them
    std::string scratch;               // reused for each case's lines
    const char* nextOutcome = nullptr; // see SetNextOutcome
    std::string runningHead;           // the running case's "case-ended" up to its outcome
    // Not atomic: it is set before running is stored as true, and Abort reads it only after seeing
    // that flag.
    std::int64_t runningSince = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> runIsOpen{false};
    std::atomic<long long> openRun{0};
    // Part of State, so that Abort needs no heap memory and does not put 16 KB on the stack it
    // runs on.
    char abortBuffer[kAbortCapacity] = {};
};

JsonLinesReport::JsonLinesReport(const std::string& inPath, CasePathFunction inCasePath)
    : state(std::make_unique<State>(inPath, inCasePath)) {
    state->file.Append("{\"event\":\"session-started\"}\n");
}

// Defined here, where State is complete, as unique_ptr needs for deleting it. Destroying State
// also flushes the lines still buffered in its file.
JsonLinesReport::~JsonLinesReport() = default;

void JsonLinesReport::BeginRun(std::u16string_view inPath) {
    ++state->run;
    state->runText = std::to_string(state->run);
    std::string line = state->Head("run-started");
    AppendString(line, "path", inPath);
    line += "}\n";
    state->file.Append(line);
    // The number is stored before the flag. The release store pairs with the acquire load in
    // Abort, which therefore sees this run's number once it sees the run as open.
    state->openRun.store(state->run, std::memory_order_relaxed);
    state->runIsOpen.store(true, std::memory_order_release);
}

void JsonLinesReport::EndRun(long long inTests, long long inFailed, bool inCompleted) {
    // Cleared before the line is written, so that a later Abort does not add a second "run-ended"
    // for this run.
    state->runIsOpen.store(false, std::memory_order_release);
    std::string line = state->Head("run-ended");
    line += ",\"tests\":" + std::to_string(inTests);
    line += ",\"failed\":" + std::to_string(inFailed);
    line += inCompleted ? ",\"completed\":true}\n" : ",\"completed\":false}\n";
    state->file.Append(line);
    // Hands the finished run to the file at once instead of leaving it in the buffer until another
    // line comes.
    state->file.Flush();
}

void JsonLinesReport::CaseListed(std::u16string_view inQualifiedPath,
                                 std::u16string_view inModule) {
    // Built without AppendHead, because a listed case carries no run number.
    std::string line = "{\"event\":\"case-listed\"";
    state->AppendPaths(line, inQualifiedPath);
    line += ",\"module\":\"";
    JsonText::Append(line, inModule);
    line += "\"}\n";
    state->file.Append(line);
}

void JsonLinesReport::TestCaseStarted(std::u16string_view inQualifiedPath) {
    // PrepareCase rewrites runningHead, which Abort reads while running is true, so the flag has
    // to be down during the change.
    state->running.store(false, std::memory_order_release);
    state->PrepareCase(inQualifiedPath);
    state->file.Append(state->scratch);
    // Read after the line is appended, so that a flush to disk does not count towards the time
    // Abort reports.
    state->runningSince = NowMicroseconds();
    state->running.store(true, std::memory_order_release);
}

void JsonLinesReport::SetNextOutcome(CaseOutcomeKind inKind) noexcept {
    // Keeps the pointer, not a copy of the name. A kind that is not a host outcome clears what an
    // earlier call set.
    state->nextOutcome = IsHostOutcome(inKind) ? OutcomeText::Name(inKind) : nullptr;
}

void JsonLinesReport::TestCaseEnded(const TestCaseResult& inResult) {
    state->running.store(false, std::memory_order_release);
    std::string& line = state->scratch;
    line.assign(state->runningHead);
    // The outcome set beforehand serves one case only: it is cleared even when the case passed and
    // it goes unused. A passed result keeps its own name; any other result takes the set outcome
    // if there is one.
    const char* const outcome = state->nextOutcome;
    state->nextOutcome = nullptr;
    line += inResult.kind != TestOutcomeKind::Passed && outcome != nullptr
                ? outcome
                : OutcomeText::Name(inResult.kind);
    line += "\",\"microseconds\":";
    line += std::to_string(inResult.elapsedMicroseconds);
    AppendString(line, "text", inResult.text);
    line += "}\n";
    state->file.Append(line);
}

void JsonLinesReport::Finish(int inStatus) noexcept {
    // The line fits: 34 bytes before the number, at most 10 digits for a 32-bit status and 2 bytes
    // after it make 46.
    char line[64];
    FixedText text(line, sizeof line);
    text.Append("{\"event\":\"session-ended\",\"status\":");
    text.AppendNumber(StatusNumber(inStatus));
    text.Append("}\n");
    state->file.AppendFinal(text.Data(), text.Size());
}

// Closes what is open from the inside out: the running case, then the run, then the session. All
// of it is gathered in one buffer and handed over in a single AppendFinal call, which does nothing
// if the file was already ended. inOutcome is written unescaped.
void JsonLinesReport::Abort(const char* inOutcome, const char* inText, int inStatus) noexcept {
    FixedText text(state->abortBuffer, sizeof state->abortBuffer);
    if (state->running.load(std::memory_order_acquire)) {
        const std::int64_t elapsed = NowMicroseconds() - state->runningSince;
        text.Append(state->runningHead.data(), state->runningHead.size());
        text.Append(inOutcome);
        text.Append("\",\"microseconds\":");
        // A negative duration would turn into a huge number in the unsigned cast, so it is
        // reported as 0.
        text.AppendNumber(static_cast<std::uint64_t>(elapsed < 0 ? 0 : elapsed));
        text.Append(",\"text\":\"");
        // Bounds the escaped text: whatever does not fit in 4096 bytes is left out.
        char escaped[4096];
        text.Append(escaped, JsonText::AppendBytes(escaped, sizeof escaped, inText));
        text.Append("\"}\n");
    }
    if (state->runIsOpen.load(std::memory_order_acquire)) {
        // Unlike the line from EndRun, this one has no "tests" or "failed" counts, as Abort is not
        // given them.
        text.Append("{\"event\":\"run-ended\",\"run\":");
        text.AppendNumber(static_cast<std::uint64_t>(state->openRun.load()));
        text.Append(",\"completed\":false}\n");
    }
    text.Append("{\"event\":\"session-ended\",\"status\":");
    text.AppendNumber(StatusNumber(inStatus));
    text.Append("}\n");
    state->file.AppendFinal(text.Data(), text.Size());
}

int JsonLinesReport::FirstError() const noexcept {
    return state->file.FirstError();
}

const std::string& JsonLinesReport::Path() const noexcept {
    return state->file.Path();
}

} // namespace host
} // namespace quorunittesting

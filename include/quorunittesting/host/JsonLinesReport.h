#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/CaseOutcome.h>

#include <memory>
#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

// A session's events as JSON Lines: one JSON object a line. The file only ever grows by whole
// lines, so that a reader may follow it while it grows (lines reach it in batches, at most a
// tenth of a second apart while cases end, and at the end of each run) and a process that ends
// in the middle of a run leaves a file of whole events. The events, each with "event" first:
//   {"event":"session-started"}
//   {"event":"run-started","run":0,"path":"Math"}
//   {"event":"case-started","run":0,"casePath":"Math.Gcd","qualifiedPath":"root.Math.Gcd"}
//   {"event":"case-ended","run":0,"casePath":"Math.Gcd","qualifiedPath":"root.Math.Gcd",
//    "outcome":"failure","microseconds":73,"text":"..."}
//   {"event":"run-ended","run":0,"tests":2,"failed":1,"completed":true}
//   {"event":"case-listed","casePath":"Math.Gcd","qualifiedPath":"root.Math.Gcd","module":"m.so"}
//   {"event":"session-ended","status":1}
// "casePath" is the case's path as the host's case listing escapes it; "qualifiedPath" holds
// the path itself, a lone surrogate as U+FFFD. "outcome" is one of passed, failure, error,
// unknown-exception, skipped, and the host's signal, exit, timeout and exception. Set the
// report as the run observer of every run it reports and call BeginRun and EndRun around each.
class JsonLinesReport : public RunObserver {
public:
    // The text form of a case's path for "casePath", from its qualified path.
    // Writes it to outCasePath, replacing what was there.
    using CasePathFunction = void (*)(std::u16string_view inQualifiedPath,
                                      std::u16string& outCasePath);

    // Creates or truncates the file at inPath and writes "session-started"; throws
    // std::runtime_error naming the file when it cannot.
    JsonLinesReport(const std::string& inPath, CasePathFunction inCasePath);
    JsonLinesReport(const JsonLinesReport&) = delete;
    JsonLinesReport& operator=(const JsonLinesReport&) = delete;
    ~JsonLinesReport() override;

    void BeginRun(std::u16string_view inPath);
    void EndRun(long long inTests, long long inFailed, bool inCompleted);
    // A case of a listing, with the file of the module that registered it (empty: none).
    void CaseListed(std::u16string_view inQualifiedPath, std::u16string_view inModule);

    // The next case that does not pass has the host's outcome inKind (IsHostOutcome: a case
    // whose isolated worker ended under it) instead of its library kind. A library kind takes
    // back what an earlier call set.
    void SetNextOutcome(CaseOutcomeKind inKind) noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const TestCaseResult& inResult) override;

    // Writes "session-ended" with inStatus. Later calls and events change nothing.
    void Finish(int inStatus) noexcept;
    // Ends the file after the process was ended: the running case (if any) as a "case-ended"
    // of outcome inOutcome with the text inText (UTF-8), the open run's "run-ended" (not
    // completed) and "session-ended" with inStatus. Write calls and buffers prepared
    // beforehand only: safe in a signal handler and from another thread. Runs once; after
    // Finish it does nothing.
    void Abort(const char* inOutcome, const char* inText, int inStatus) noexcept;

    // The errno of the first write to the file that failed; 0 when none did.
    int FirstError() const noexcept;
    const std::string& Path() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace host
} // namespace quorunittesting

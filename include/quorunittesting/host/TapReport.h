#pragma once

#include <quorunittesting/RunObserver.h>
#include <quorunittesting/host/CaseOutcome.h>

#include <memory>
#include <string>
#include <string_view>

namespace quorunittesting {
namespace host {

// A session's test cases as TAP version 13: "TAP version 13" first, then one line a case as it
// ends, "ok N - PATH" or "not ok N - PATH" (a skipped case "ok N - PATH # SKIP REASON"),
// numbered across the whole session, a case that did not pass followed by a YAML block with
// its outcome and its text as a quoted "message", and the plan "1..N" last. PATH is the
// case's path as the host's case listing escapes it, with "#" written "\#". The file only ever
// grows by whole lines. Set the report as the run observer of every run it reports.
class TapReport : public RunObserver {
public:
    // The text form of a case's path, from its qualified path.
    // Writes it to outCasePath, replacing what was there.
    using CasePathFunction = void (*)(std::u16string_view inQualifiedPath,
                                      std::u16string& outCasePath);

    // Creates or truncates the file at inPath and writes the version line; throws
    // std::runtime_error naming the file when it cannot.
    TapReport(const std::string& inPath, CasePathFunction inCasePath);
    TapReport(const TapReport&) = delete;
    TapReport& operator=(const TapReport&) = delete;
    ~TapReport() override;

    // The next case that does not pass has the host's outcome inKind (IsHostOutcome: a case
    // whose isolated worker ended under it) instead of its library kind. A library kind takes
    // back what an earlier call set.
    void SetNextOutcome(CaseOutcomeKind inKind) noexcept;

    void TestCaseStarted(std::u16string_view inQualifiedPath) override;
    void TestCaseEnded(const TestCaseResult& inResult) override;

    // Writes the plan. Later calls and events change nothing.
    void Finish() noexcept;
    // Ends the file after the process was ended under the running case (if any): that case as
    // "not ok" with the outcome inOutcome and the message inText (UTF-8), then the plan. Write
    // calls and buffers prepared beforehand only: safe in a signal handler and from another
    // thread. Runs once; after Finish it does nothing.
    void Abort(const char* inOutcome, const char* inText) noexcept;

    // The errno of the first write to the file that failed; 0 when none did.
    int FirstError() const noexcept;
    const std::string& Path() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace host
} // namespace quorunittesting

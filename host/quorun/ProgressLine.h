#pragma once

#include <quorunittesting/RunObserver.h>

#include <chrono>
#include <cstdint>

namespace quorun {

// How far a long run has come, as one line on standard error (a terminal), redrawn in place:
//   [1234/100000] 3 failed, 12.3 s
// It appears once a run has lasted a second, is redrawn at most ten times a second as cases
// end, and is cleared before quorun writes anything else to that terminal and when the run ends.
class ProgressLine {
public:
    // Whether the line may be drawn: standard error is a terminal, and standard output is not
    // that terminal or shows only what did not pass (inBrief).
    static bool Fits(bool inBrief);

    ProgressLine() = default;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { Clear(); }

    // A run of inTotal cases begins.
    void BeginRun(std::uint64_t inTotal);
    void CaseEnded(const quorunittesting::TestCaseResult& inResult);
    void EndRun() noexcept {
        running = false;
        Clear();
    }
    // Takes the line off the terminal, when it is shown.
    void Clear() noexcept;

private:
    void Draw(std::chrono::steady_clock::time_point inNow) noexcept;

    std::uint64_t total = 0;
    std::uint64_t done = 0;
    std::uint64_t failed = 0;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point drawn;
    bool running = false;
    bool shown = false;
};

} // namespace quorun

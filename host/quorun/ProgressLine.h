#pragma once

#include <quorunittesting/RunObserver.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorun {

// How far a long run has come, as one line on standard error (a terminal), redrawn in place:
//   [1234/100000] 3 failed, 12.3 s
// or, for a run spread over workers, with how many of them hold cases:
//   [1234/100000] 3 failed, 8 busy, 12.3 s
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

    // How many workers hold cases, asked at each redraw of a run spread over workers; none
    // (empty) for a run in one process or one worker.
    void SetBusyWorkers(std::function<unsigned()> inBusy) { busyWorkers = std::move(inBusy); }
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
    std::function<unsigned()> busyWorkers;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point drawn;
    bool running = false;
    bool shown = false;
};

} // namespace quorun

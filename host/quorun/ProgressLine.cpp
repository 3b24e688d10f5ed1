/*
 * Draws a one-line count of a run's cases on standard error and overwrites it in place. BeginRun
 * resets the counts and the clock, CaseEnded counts and decides whether to draw, and Clear wipes
 * the line so that other text can be shown. No timer takes part: the line is redrawn only when a
 * case ends.
 */
#include "ProgressLine.h"

#include "OutcomeText.h"

#include "ProcessSetup.h"
#include "SignalSafeLine.h"

#include <cstdio>
#include <cstring>

namespace quorun {

namespace {

constexpr std::chrono::seconds kQuietStart{1};
constexpr std::chrono::milliseconds kRedrawInterval{100};
const char kClear[] = "\r\x1b[K";

} // namespace

bool ProgressLine::Fits(bool inBrief) {
    return ProgressLineFits(inBrief);
}

void ProgressLine::BeginRun(std::uint64_t inTotal) {
    total = inTotal;
    done = 0;
    failed = 0;
    started = std::chrono::steady_clock::now();
    drawn = started;
    running = true;
}

void ProgressLine::CaseEnded(const quorunittesting::TestCaseResult& inResult) {
    if (!running) {
        return;
    }
    ++done;
    if (quorunittesting::host::OutcomeText::Failed(inResult.kind)) {
        ++failed;
    }
    const auto now = std::chrono::steady_clock::now();
    // Cases that end in the first second draw nothing; after that, draws are at least 100 ms
    // apart, however fast cases end.
    if (now - started >= kQuietStart && now - drawn >= kRedrawInterval) {
        Draw(now);
    }
}

void ProgressLine::Clear() noexcept {
    if (shown) {
        shown = false;
        WriteToStandardError(kClear, sizeof kClear - 1);
    }
}

void ProgressLine::Draw(std::chrono::steady_clock::time_point inNow) noexcept {
    drawn = inNow;
    // For example, 12345 ms gives 123 tenths, shown as 12.3 s.
    const auto tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(inNow - started).count() / 100;
    char busy[32] = "";
    if (busyWorkers) {
        std::snprintf(busy, sizeof busy, " %u busy,", busyWorkers());
    }
    char line[160];
    const int length =
        std::snprintf(line, sizeof line, "%s[%llu/%llu] %llu failed,%s %lld.%lld s", kClear,
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                      static_cast<unsigned long long>(failed), busy,
                      static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10));
    if (length > 0) {
        // snprintf returns the length of the uncut text, so strlen counts what line really holds.
        WriteToStandardError(line, std::strlen(line));
        shown = true;
    }
}

} // namespace quorun

#include "ProgressLine.h"

#include "OutcomeText.h"

#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorun {

namespace {

constexpr std::chrono::seconds kQuietStart{1};
constexpr std::chrono::milliseconds kRedrawInterval{100};
const char kClear[] = "\r\x1b[K";

void WriteToStandardError(const char* inText, std::size_t inSize) noexcept {
#if !defined(_WIN32)
    while (inSize > 0) {
        const ssize_t written = ::write(STDERR_FILENO, inText, inSize);
        if (written <= 0) {
            return; // a terminal closed under quorun loses only this line
        }
        inText += written;
        inSize -= static_cast<std::size_t>(written);
    }
#else
    static_cast<void>(inText);
    static_cast<void>(inSize);
#endif
}

} // namespace

bool ProgressLine::Fits(bool inBrief) {
#if defined(_WIN32)
    static_cast<void>(inBrief);
    return false;
#else
    if (isatty(STDERR_FILENO) != 1) {
        return false;
    }
    if (inBrief || isatty(STDOUT_FILENO) != 1) {
        return true;
    }
    struct stat output {};
    struct stat errors {};
    return fstat(STDOUT_FILENO, &output) == 0 && fstat(STDERR_FILENO, &errors) == 0 &&
           output.st_rdev != errors.st_rdev;
#endif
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
    const auto tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(inNow - started).count() / 100;
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "%s[%llu/%llu] %llu failed, %lld.%lld s", kClear,
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                      static_cast<unsigned long long>(failed), static_cast<long long>(tenths / 10),
                      static_cast<long long>(tenths % 10));
    if (length > 0) {
        WriteToStandardError(line, std::strlen(line));
        shown = true;
    }
}

} // namespace quorun

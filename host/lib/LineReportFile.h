#pragma once

#include "ReportFile.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quorunittesting {
namespace host {

// A report made of whole lines. Lines are gathered in a buffer that goes to the file when it is
// full, when it has waited a tenth of a second (checked as lines come), and on Flush, always
// whole lines at the end of what is there: the file ends with a complete line, and a reader
// that follows it sees each line soon after it was written.
//
// Append and Flush run on the writer's thread. AppendFinal may run once from a signal handler or
// from another thread while the writer is inside a test body: it writes the buffered lines and
// its own behind what the file holds, and cuts the file there. Where the file ends and how much
// of the buffer follows it are one atomic value, so that it never sees the one without the
// other; a flush it interrupts wrote the same bytes it writes again.
class LineReportFile {
public:
    // Creates or truncates the file; throws std::runtime_error naming it when it cannot.
    explicit LineReportFile(const std::string& inPath);
    LineReportFile(const LineReportFile&) = delete;
    LineReportFile& operator=(const LineReportFile&) = delete;
    ~LineReportFile();

    // Appends inLine (which ends with its line end). After AppendFinal it does nothing.
    void Append(const std::string& inLine) noexcept;
    // Hands the buffered lines to the file.
    void Flush() noexcept;
    // Appends the last lines of the file, once: write calls only, no allocation. Returns false
    // when the last lines were already written.
    bool AppendFinal(const char* inData, std::size_t inSize) noexcept;

    int FirstError() const noexcept { return file.FirstError(); }
    const std::string& Path() const noexcept { return file.Path(); }

private:
    static constexpr std::size_t kCapacity = 64 * 1024; // must fit in kSizeBits
    static constexpr unsigned kSizeBits = 20;

    void Publish(std::uint64_t inEnd, std::size_t inBuffered) noexcept;

    ReportFile file;
    std::unique_ptr<char[]> buffer;
    // The file's end (high bits) and the bytes of the buffer that follow it (low bits).
    std::atomic<std::uint64_t> state{0};
    std::atomic<bool> closed{false};
    std::chrono::steady_clock::time_point flushed;
};

} // namespace host
} // namespace quorunittesting

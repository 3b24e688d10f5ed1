#pragma once

#include "ReportFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorunittesting {
namespace host {

// A report made of whole lines, each appended with one write at the end of what is there, so
// that the file always ends with a complete line and a reader may follow it while it grows.
// Append runs on the writer's thread; AppendFinal may run once from a signal handler or from
// another thread while the writer is inside a test body: it writes behind the last complete
// line and cuts the file there, so a line the writer had not finished counting is replaced,
// never half kept.
class LineReportFile {
public:
    // Creates or truncates the file; throws std::runtime_error naming it when it cannot.
    explicit LineReportFile(const std::string& inPath);
    LineReportFile(const LineReportFile&) = delete;
    LineReportFile& operator=(const LineReportFile&) = delete;

    // Appends inLine (which ends with its line end). After AppendFinal it does nothing.
    void Append(const std::string& inLine) noexcept;
    // Appends the last lines of the file, once: write calls only, no allocation. Returns false
    // when the last lines were already written.
    bool AppendFinal(const char* inData, std::size_t inSize) noexcept;

    int FirstError() const noexcept { return file.FirstError(); }
    const std::string& Path() const noexcept { return file.Path(); }

private:
    ReportFile file;
    std::atomic<std::uint64_t> end{0};
    std::atomic<bool> closed{false};
};

} // namespace host
} // namespace quorunittesting

#include "LineReportFile.h"

namespace quorunittesting {
namespace host {

LineReportFile::LineReportFile(const std::string& inPath) : file(inPath) {}

void LineReportFile::Append(const std::string& inLine) noexcept {
    if (closed.load(std::memory_order_acquire)) {
        return;
    }
    const std::uint64_t offset = end.load(std::memory_order_relaxed);
    file.WriteAt(offset, inLine.data(), inLine.size());
    end.store(offset + inLine.size(), std::memory_order_release);
}

bool LineReportFile::AppendFinal(const char* inData, std::size_t inSize) noexcept {
    if (closed.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    const std::uint64_t offset = end.load(std::memory_order_acquire);
    file.WriteAt(offset, inData, inSize);
    file.Truncate(offset + inSize);
    return true;
}

} // namespace host
} // namespace quorunittesting

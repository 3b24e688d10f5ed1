#include "LineReportFile.h"

#include <cstring>

namespace quorunittesting {
namespace host {

namespace {

constexpr std::chrono::milliseconds kLongestWait{100};

} // namespace

LineReportFile::LineReportFile(const std::string& inPath)
    : file(inPath), buffer(std::make_unique<char[]>(kCapacity)),
      flushed(std::chrono::steady_clock::now()) {}

LineReportFile::~LineReportFile() {
    Flush();
}

void LineReportFile::Publish(std::uint64_t inEnd, std::size_t inBuffered) noexcept {
    state.store((inEnd << kSizeBits) | inBuffered, std::memory_order_release);
}

void LineReportFile::Append(const std::string& inLine) noexcept {
    if (closed.load(std::memory_order_acquire)) {
        return;
    }
    std::uint64_t current = state.load(std::memory_order_relaxed);
    std::size_t buffered = current & ((1u << kSizeBits) - 1);
    if (buffered + inLine.size() > kCapacity) {
        Flush();
        current = state.load(std::memory_order_relaxed);
        buffered = 0;
    }
    const std::uint64_t end = current >> kSizeBits;
    if (inLine.size() > kCapacity) {
        file.WriteAt(end, inLine.data(), inLine.size());
        if (!CutAfterError(end, inLine.data(), inLine.size())) {
            Publish(end + inLine.size(), 0);
        }
        return;
    }
    std::memcpy(buffer.get() + buffered, inLine.data(), inLine.size());
    Publish(end, buffered + inLine.size());
    const auto now = std::chrono::steady_clock::now();
    if (now - flushed >= kLongestWait) {
        Flush();
    }
}

void LineReportFile::Flush() noexcept {
    if (closed.load(std::memory_order_acquire)) {
        return;
    }
    const std::uint64_t current = state.load(std::memory_order_relaxed);
    const std::size_t buffered = current & ((1u << kSizeBits) - 1);
    const std::uint64_t end = current >> kSizeBits;
    flushed = std::chrono::steady_clock::now();
    if (buffered == 0) {
        return;
    }
    file.WriteAt(end, buffer.get(), buffered);
    if (!CutAfterError(end, buffer.get(), buffered)) {
        Publish(end + buffered, 0);
    }
}

std::uint64_t LineReportFile::LastLineEnd(std::uint64_t inAt, const char* inData,
                                          std::size_t inSize) const noexcept {
    const std::uint64_t written = file.WrittenEnd();
    std::size_t count = 0;
    if (written > inAt) {
        count = written - inAt < inSize ? static_cast<std::size_t>(written - inAt) : inSize;
    }
    for (; count > 0; --count) {
        if (inData[count - 1] == '\n') {
            return inAt + count;
        }
    }
    return inAt;
}

bool LineReportFile::CutAfterError(std::uint64_t inAt, const char* inData,
                                   std::size_t inSize) noexcept {
    if (file.FirstError() == 0) {
        return false;
    }
    // A write that failed part-way (a full disk) left part of a line: the file keeps the lines
    // that reached it whole, and nothing more is written to it.
    if (!closed.exchange(true, std::memory_order_acq_rel)) {
        file.Truncate(LastLineEnd(inAt, inData, inSize));
    }
    return true;
}

bool LineReportFile::AppendFinal(const char* inData, std::size_t inSize) noexcept {
    if (closed.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    const std::uint64_t current = state.load(std::memory_order_acquire);
    const std::size_t buffered = current & ((1u << kSizeBits) - 1);
    const std::uint64_t end = current >> kSizeBits;
    file.WriteAt(end, buffer.get(), buffered);
    if (file.FirstError() != 0) {
        // After a failed write, only the lines that reached the file whole stay.
        file.Truncate(LastLineEnd(end, buffer.get(), buffered));
        return true;
    }
    file.WriteAt(end + buffered, inData, inSize);
    file.Truncate(file.FirstError() != 0 ? LastLineEnd(end + buffered, inData, inSize)
                                         : end + buffered + inSize);
    return true;
}

} // namespace host
} // namespace quorunittesting

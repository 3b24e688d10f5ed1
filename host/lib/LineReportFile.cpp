/*
 * Gathers report lines in a fixed buffer and writes them to a file at explicit offsets. The file's
 * end and the buffered size are packed into one atomic value, which Append and Flush update after
 * each step and AppendFinal reads to finish the file.
 */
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
    // With the end at 1000 and 200 bytes buffered, the value is 1000 * 2^20 + 200 = 1048576200.
    // The release store makes the buffered bytes visible to whoever reads the new size.
    state.store((inEnd << kSizeBits) | inBuffered, std::memory_order_release);
}

void LineReportFile::Append(const std::string& inLine) noexcept {
    if (closed.load(std::memory_order_acquire)) {
        return;
    }
    std::uint64_t current = state.load(std::memory_order_relaxed);
    std::size_t buffered = current & ((1u << kSizeBits) - 1);
    // With 65000 bytes buffered, a line of 600 would make 65600, more than 65536, so the buffer is
    // flushed first.
    if (buffered + inLine.size() > kCapacity) {
        Flush();
        current = state.load(std::memory_order_relaxed);
        buffered = 0;
    }
    const std::uint64_t end = current >> kSizeBits;
    // A line larger than the whole buffer goes straight to the file, behind the lines just
    // flushed.
    if (inLine.size() > kCapacity) {
        file.WriteAt(end, inLine.data(), inLine.size());
        Publish(end + inLine.size(), 0);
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
    // Restarts the wait even when nothing is buffered.
    flushed = std::chrono::steady_clock::now();
    if (buffered == 0) {
        return;
    }
    // Written before it is published: until then the state still describes these bytes as
    // buffered, so AppendFinal would write them again at the same offset.
    file.WriteAt(end, buffer.get(), buffered);
    Publish(end + buffered, 0);
}

bool LineReportFile::AppendFinal(const char* inData, std::size_t inSize) noexcept {
    // The exchange lets only the first caller through and turns later Append and Flush calls, the
    // destructor's included, into no-ops.
    if (closed.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    const std::uint64_t current = state.load(std::memory_order_acquire);
    const std::size_t buffered = current & ((1u << kSizeBits) - 1);
    const std::uint64_t end = current >> kSizeBits;
    file.WriteAt(end, buffer.get(), buffered);
    file.WriteAt(end + buffered, inData, inSize);
    file.Truncate(end + buffered + inSize);
    return true;
}

} // namespace host
} // namespace quorunittesting

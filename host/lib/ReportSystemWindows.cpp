#include "ReportSystem.h"

#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace quorunittesting {
namespace host {
namespace report_system {

std::string MachineName() {
    const char* computer = std::getenv("COMPUTERNAME");
    return computer != nullptr ? computer : "";
}

std::tm UniversalTime(std::time_t inTime) {
    std::tm parts{};
    if (const std::tm* universal = std::gmtime(&inTime)) {
        parts = *universal;
    }
    return parts;
}

std::int64_t MonotonicMicroseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int OpenForWriting(const char* inPath) {
    return _open(inPath, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}

const char* UnopenableReason(const char*, int) {
    return nullptr;
}

// The C runtime tells neither pipes nor the files behind the standard streams apart here.
const char* UnfitReason(int, bool& outRegular) {
    outRegular = true;
    return nullptr;
}

long long WriteOnce(int inDescriptor, std::uint64_t inOffset, const char* inData,
                    std::size_t inSize) noexcept {
    if (_lseeki64(inDescriptor, static_cast<long long>(inOffset), SEEK_SET) < 0) {
        return -1;
    }
    return _write(inDescriptor, inData, static_cast<unsigned>(inSize));
}

int Truncate(int inDescriptor, std::uint64_t inSize) noexcept {
    return _chsize_s(inDescriptor, static_cast<long long>(inSize));
}

void Close(int inDescriptor) noexcept {
    _close(inDescriptor);
}

} // namespace report_system
} // namespace host
} // namespace quorunittesting

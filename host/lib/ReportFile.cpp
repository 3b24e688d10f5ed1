/*
 * Writes a report at offsets the caller gives, through the calls in report_system. The constructor
 * opens, checks and only then empties the file, throwing when a step fails. Later failures are not
 * thrown but kept in firstError, which stops further writes.
 */
#include "ReportFile.h"

#include "ReportSystem.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorunittesting {
namespace host {

namespace {

std::runtime_error Refusal(const std::string& inPath, const char* inReason) {
    return std::runtime_error("cannot write the report '" + inPath + "': " + inReason);
}

} // namespace

ReportFile::ReportFile(const std::string& inPath) : path(inPath) {
    // Not truncated yet: the file is checked first.
    descriptor = report_system::OpenForWriting(inPath.c_str());
    if (descriptor < 0) {
        // Saved at once, since the calls made by UnopenableReason may change errno.
        const int error = errno;
        const char* reason = report_system::UnopenableReason(inPath.c_str(), error);
        throw Refusal(inPath, reason != nullptr ? reason : std::strerror(error));
    }
    if (const char* reason = report_system::UnfitReason(descriptor, regular)) {
        // Closed by hand: the destructor does not run when the constructor throws.
        report_system::Close(descriptor);
        throw Refusal(inPath, reason);
    }
    Truncate(0);
    if (firstError != 0) {
        const int error = firstError;
        report_system::Close(descriptor);
        throw Refusal(inPath, std::strerror(error));
    }
}

ReportFile::~ReportFile() {
    report_system::Close(descriptor);
}

void ReportFile::WriteAt(std::uint64_t inOffset, const char* inData, std::size_t inSize) noexcept {
    if (firstError != 0) {
        return;
    }
    while (inSize > 0) {
        const long long written = report_system::WriteOnce(descriptor, inOffset, inData, inSize);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets no errno, so it is recorded as a full disk rather than
            // retried forever.
            Remember(written < 0 ? errno : ENOSPC);
            return;
        }
        // After a short write the rest follows: 30 of 100 bytes written at offset 50 leave 70 for
        // offset 80.
        inOffset += static_cast<std::uint64_t>(written);
        inData += written;
        inSize -= static_cast<std::size_t>(written);
        // Only ever grows, since a later write may patch an earlier offset.
        writtenEnd = inOffset > writtenEnd ? inOffset : writtenEnd;
    }
}

void ReportFile::Truncate(std::uint64_t inSize) noexcept {
    // With writtenEnd at 80 after a failure, a size of 100 becomes 80, while 50 stays 50.
    if (firstError != 0 && inSize > writtenEnd) {
        inSize = writtenEnd; // never grown over the bytes that did not reach the file
    }
    if (!regular) {
        return; // a device such as /dev/null has no size to cut
    }
    if (const int error = report_system::Truncate(descriptor, inSize)) {
        Remember(error);
    }
}

void ReportFile::Remember(int inError) noexcept {
    if (firstError == 0) {
        firstError = inError;
    }
}

} // namespace host
} // namespace quorunittesting

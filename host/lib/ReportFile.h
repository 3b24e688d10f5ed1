#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorunittesting {
namespace host {

// A report file written at given offsets. Its writes and its truncation are single system
// calls (retried after an interruption or a short write), safe in a signal handler. The first
// failure is remembered, and nothing is written after it: a later write that succeeded (once
// space was freed) or the final truncation would leave a hole where the failed bytes belonged,
// so the file ends instead where the bytes that reached it end, as after SIGKILL.
class ReportFile {
public:
    // Creates or truncates inPath; throws std::runtime_error naming the file when it cannot,
    // when the file cannot be written at any offset (a pipe), or when it is the same file as
    // standard output, standard error or standard input (which would be overwritten or cut).
    explicit ReportFile(const std::string& inPath);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile();

    void WriteAt(std::uint64_t inOffset, const char* inData, std::size_t inSize) noexcept;
    // Cuts the file to inSize bytes.
    void Truncate(std::uint64_t inSize) noexcept;

    // The errno of the first write or truncation that failed, 0 when none did.
    int FirstError() const noexcept { return firstError; }
    const std::string& Path() const noexcept { return path; }

private:
    void Remember(int inError) noexcept;

    std::string path;
    int descriptor = -1;
    int firstError = 0;
    // Where the bytes that reached the file end: a truncation after a failure cuts no further.
    std::uint64_t writtenEnd = 0;
    bool regular = true; // a regular file, which truncation applies to
};

} // namespace host
} // namespace quorunittesting

#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace quorunittesting {
namespace host {

// What the JUnit report asks of the operating system, one file per platform
// (ReportSystemPosix.cpp, ReportSystemWindows.cpp). The file calls are single system calls,
// safe in a signal handler.
namespace report_system {

// The machine's name as the system gives it; empty when it gives none.
std::string MachineName();
// inTime in Coordinated Universal Time; the start of the epoch when the clock could not be read
// (-1) or the time not converted, so that the report's timestamp keeps its form.
std::tm UniversalTime(std::time_t inTime);
// A steady clock's microseconds, for durations.
std::int64_t MonotonicMicroseconds() noexcept;

// Opens inPath for writing, created when missing, neither truncated nor the controlling
// terminal; the descriptor, or -1 with errno set.
int OpenForWriting(const char* inPath);
// Why the file inPath, which could not be opened with the error inError, cannot hold a report
// at all; null when the error tells why.
const char* UnopenableReason(const char* inPath, int inError);
// Why the open file cannot hold a report (null when it can); outRegular: whether it is a regular
// file, which truncation applies to.
const char* UnfitReason(int inDescriptor, bool& outRegular);
// Writes at inOffset once; the count written, or -1 with errno set.
long long WriteOnce(int inDescriptor, std::uint64_t inOffset, const char* inData,
                    std::size_t inSize) noexcept;
// Cuts the file to inSize bytes; 0, or the error number.
int Truncate(int inDescriptor, std::uint64_t inSize) noexcept;
void Close(int inDescriptor) noexcept;

} // namespace report_system
} // namespace host
} // namespace quorunittesting

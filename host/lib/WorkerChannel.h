#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorunittesting {
namespace host {

// The worker's side of its two pipes to the session and its standard output, on this platform
// (WorkerChannelPosix.cpp, WorkerChannelWindows.cpp). WorkerProcess passes the channel as one
// argument: "3:4" on POSIX systems (the descriptors of the commands and the records), the
// values of the two inherited pipe handles on Windows.
namespace worker_channel {

// The status a worker on Windows ends with when its body aborts (abort, std::terminate), as
// quorun's own process does there: 128 + SIGABRT, as a POSIX shell shows a process SIGABRT
// ended. The session reads it as that signal.
constexpr unsigned kAbortStatus = 134;

// Sets up the worker's process (it ends with its session; a crash ends it at once, without a
// dialog) and opens the channel named by inArgument; false when the worker cannot run (its
// session is gone or the argument is malformed).
bool Open(const char* inArgument) noexcept;
// Writes inRecord whole to the session; a session that is gone ends the worker (status 2).
void Send(const std::string& inRecord) noexcept;
// Reads commands into outBuffer: the count read, 0 at the end of the stream.
std::size_t Receive(unsigned char* outBuffer, std::size_t inSize) noexcept;
// Where the standard output stands now (what a body wrote so far ends there); kNoOffset
// (WorkerProtocol.h) when it is no file.
std::uint64_t OutputEnd() noexcept;
// The module file named by a module argument of the worker (see WorkerProcess); false when the
// argument is malformed.
bool ModuleFile(const char* inArgument, std::string& outFile);
// Ends the worker at once with inStatus, running no exit handler.
[[noreturn]] void Quit(int inStatus) noexcept;

} // namespace worker_channel
} // namespace host
} // namespace quorunittesting

#pragma once

#include <quorunittesting/host/ModuleSet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorunittesting {
namespace host {

class WorkerOutput;

// How a worker process ended.
struct ProcessEnd {
    // true: it crashed (ended by signal `value`; on Windows by the unhandled exception whose
    // code is `value`); false: it exited with status `value`.
    bool crashed = false;
    std::uint32_t value = 0;
};

// The name and meaning of what ended a crashed process, as the outcome of its case shows them:
// "SIGSEGV (segmentation fault)", on Windows "EXCEPTION_ACCESS_VIOLATION (access violation)".
std::string CrashText(std::uint32_t inValue);

// One worker process of an isolated run, started afresh from its program file (never a copy of
// the session's process) with the arguments kWorkerOption, the channel (how the worker reaches
// the session's two pipes, see WorkerChannel.h), the caller's arguments, and one argument per
// module telling the worker where to load that module's content from (see WorkerChannel.h).
// Its standard input reads nothing, its standard output goes to inOutput, its standard error is
// the session's. An interrupt typed at the terminal reaches the session only, and the process
// ends when the session does.
class WorkerProcess {
public:
    // inModules: the session's loaded modules in load order. Throws std::runtime_error naming
    // inProgram when it cannot be started.
    WorkerProcess(const std::string& inProgram, const std::vector<std::string>& inArguments,
                  const WorkerOutput& inOutput, const std::vector<ModuleInfo>& inModules);
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    // Kills the process unless it ended, and reaps it.
    ~WorkerProcess();

    // Writes all of inCommands to the worker; false when the worker is gone (its end is then
    // seen on its record stream).
    bool SendCommands(const std::string& inCommands);
    // No more commands: the worker sees the end of its command stream.
    void CloseCommands() noexcept;
    // Reads what the worker wrote and has not been read, up to inSize bytes, without waiting:
    // the count read, 0 when nothing is there now, -1 at the end of the stream (the worker
    // ended). Throws std::runtime_error when the stream cannot be read.
    long ReadRecords(char* outBuffer, std::size_t inSize);
    // Waits until one of inWorkers (null entries are passed over) has records or its end to
    // read, or inTimeoutMilliseconds passed (negative: no limit); outReady tells which, in
    // order. Throws std::runtime_error when it cannot wait.
    static void WaitForRecords(const std::vector<WorkerProcess*>& inWorkers,
                               int inTimeoutMilliseconds, std::vector<bool>& outReady);

    // Asks the process to end (SIGTERM on POSIX, whose default action ends it; where a process
    // cannot be asked, as on Windows, it ends it at once as Kill does).
    void Terminate() noexcept;
    // Ends the process at once.
    void Kill() noexcept;
    // Waits for the process to end and reaps it; the same end on every later call.
    ProcessEnd Wait();
    // Reaps the process if it has ended; true then.
    bool Ended();

    struct Handles; // the platform's process and pipe handles, opaque

private:
    std::unique_ptr<Handles> handles;
};

} // namespace host
} // namespace quorunittesting

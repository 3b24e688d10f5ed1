#pragma once

#include <string>
#include <vector>

namespace quorunittesting {
namespace host {

// How a worker process ended.
struct ProcessEnd {
    bool signaled =
        false; // true: ended by signal number `value`; false: exited with status `value`
    int value = 0;
};

// One worker process of an isolated run, started afresh from its program file (never a copy of
// the session's process). Its standard input reads nothing, its standard output goes to a
// descriptor of the caller's, its standard error is the session's; descriptor 3 reads the
// session's commands, 4 writes its records, and the inherited descriptors follow from 5 on, in
// order. It runs in a process group of its own, so that an interrupt typed at the terminal
// reaches the session only, and it ends when the session does.
class WorkerProcess {
public:
    static constexpr int kCommandDescriptor = 3;
    static constexpr int kRecordDescriptor = 4;
    static constexpr int kFirstInherited = 5;

    // Throws std::runtime_error naming inProgram when it cannot be started.
    WorkerProcess(const std::string& inProgram, const std::vector<std::string>& inArguments,
                  int inOutput, const std::vector<int>& inInherited);
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    // Kills the process unless it ended, and reaps it.
    ~WorkerProcess();

    // The session's ends of the two pipes: commands are written, records read (non-blocking).
    int CommandDescriptor() const noexcept { return commands; }
    int RecordDescriptor() const noexcept { return records; }
    // No more commands: the worker sees the end of its command stream.
    void CloseCommands() noexcept;
    // Ends the process at once.
    void Kill() noexcept;
    // Waits for the process to end and reaps it; the same end on every later call.
    ProcessEnd Wait();
    // Reaps the process if it has ended; true then.
    bool Ended();

private:
    int process = -1;
    int commands = -1;
    int records = -1;
    bool reaped = false;
    ProcessEnd end;
};

} // namespace host
} // namespace quorunittesting

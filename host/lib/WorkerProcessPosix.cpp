// Worker processes on Linux and other POSIX systems: posix_spawn of the program with the
// session's ends of two pipes at descriptors 3 (commands) and 4 (records), each module's content
// through a descriptor the module set keeps open on it (from 5 on), poll and waitpid. A worker
// runs in a process group of its own, so that an interrupt typed at the terminal reaches the
// session only.
#include "WorkerProcess.h"

#include "ClosingList.h"
#include "PipeSignalHeld.h"
#include "SignalText.h"
#include "WorkerOutput.h"

#include <quorunittesting/host/IsolatedRun.h>
#include <quorunittesting/host/IsolatedWorker.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts a worker with its pipes and module descriptors in place, trades bytes with it, and
// collects its end. The constructor gathers everything the child needs and fills Handles only once
// the spawn has succeeded. SendCommands writes to one pipe, while WaitForRecords tells which
// workers' other pipe is worth a ReadRecords call. Ended and Wait both reap the process and store
// how it ended, and the reaped flag they share stops Terminate and Kill from signalling a process
// id that is no longer the worker's.
extern char** environ;

namespace quorunittesting {
namespace host {

namespace {

std::string ErrorText(int inError) {
    return std::strerror(inError);
}

struct CloseDescriptor {
    void operator()(int inDescriptor) const noexcept { ::close(inDescriptor); }
};
using DescriptorList = ClosingList<int, CloseDescriptor>;

// A copy of inDescriptor numbered at or above inLowest, closed on exec: the copies the child
// takes on at its own numbers never collide with a descriptor still to be copied.
int HighCopy(int inDescriptor, int inLowest, DescriptorList& ioOwned) {
    const int copy = ::fcntl(inDescriptor, F_DUPFD_CLOEXEC, inLowest);
    if (copy < 0) {
        throw std::runtime_error("cannot pass a descriptor to the test worker: " +
                                 ErrorText(errno));
    }
    return ioOwned.Add(copy);
}

// Owns the action list, so that it is destroyed also when a later HighCopy throws in the middle of
// the constructor.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    posix_spawnattr_t attributes;
};

// The numbers the worker sees, not the session's. The first two reach it as the channel argument
// "3:4"; the modules follow without gaps from 5.
constexpr int kCommandDescriptor = 3;
constexpr int kRecordDescriptor = 4;
constexpr int kFirstInherited = 5;

} // namespace

struct WorkerProcess::Handles {
    pid_t process = -1;
    int commands = -1;
    int records = -1;
    // Set once waitpid has returned the process. The system may then give its id to another
    // process, so it must no longer be signalled or waited for; end holds a result only from then
    // on.
    bool reaped = false;
    ProcessEnd end;
};

std::string CrashText(std::uint32_t inValue) {
    return SignalText(static_cast<int>(inValue));
}

bool IsolationAvailable() noexcept {
#if defined(__linux__)
    return true;
#else
    return false; // the workers load the modules through /proc/self/fd
#endif
}

std::string ThisProgram() {
    // The child resolves this link before its exec, while it still runs the session's program, so
    // it leads to the same program file.
    return "/proc/self/exe";
}

WorkerProcess::WorkerProcess(const std::string& inProgram,
                             const std::vector<std::string>& inArguments,
                             const WorkerOutput& inOutput, const std::vector<ModuleInfo>& inModules)
    : handles(std::make_unique<Handles>()) {
    std::vector<std::string> arguments{kWorkerOption, std::to_string(kCommandDescriptor) + ":" +
                                                          std::to_string(kRecordDescriptor)};
    arguments.insert(arguments.end(), inArguments.begin(), inArguments.end());
    std::vector<int> inherited;
    for (const ModuleInfo& module : inModules) {
        if (module.descriptor < 0) {
            throw std::runtime_error("the module '" + module.file +
                                     "' has no open file a test worker can load");
        }
        // The path is resolved in the worker, where /proc/self is the worker itself. The size is
        // taken before the push below: the first module gets 5, the second 6.
        arguments.push_back("/proc/self/fd/" + std::to_string(kFirstInherited + inherited.size()));
        // Borrowed: it is not added to the owned list, so the module set's descriptor stays open.
        inherited.push_back(module.descriptor);
    }
    DescriptorList owned;
    int commandPipe[2];
    int recordPipe[2];
    // Close-on-exec keeps these ends out of other workers. One that inherited the write end of a
    // command pipe would keep that stream from ending after CloseCommands.
    if (::pipe2(commandPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for the test worker: " + ErrorText(errno));
    }
    owned.Add(commandPipe[0]);
    owned.Add(commandPipe[1]);
    if (::pipe2(recordPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for the test worker: " + ErrorText(errno));
    }
    owned.Add(recordPipe[0]);
    owned.Add(recordPipe[1]);
    // The first number above all targets: with two modules the targets reach 6, so the copies
    // start at 7.
    const int lowest = kFirstInherited + static_cast<int>(inherited.size());
    SpawnActions actions;
    const int devNull = owned.Add(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (devNull < 0) {
        throw std::runtime_error("cannot open /dev/null for the test worker: " + ErrorText(errno));
    }
    // The child performs these in the order added. As each source lies above all targets, none is
    // overwritten before its use, and source and target differ, so dup2 leaves the target without
    // close-on-exec and it survives the exec.
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(devNull, lowest, owned), 0);
    posix_spawn_file_actions_adddup2(
        &actions.actions, HighCopy(static_cast<int>(inOutput.WorkerEnd()), lowest, owned), 1);
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(commandPipe[0], lowest, owned),
                                     kCommandDescriptor);
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(recordPipe[1], lowest, owned),
                                     kRecordDescriptor);
    // Must follow the order in which the module paths were numbered above, or a path would open
    // another module's content.
    int target = kFirstInherited;
    for (const int descriptor : inherited) {
        posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(descriptor, lowest, owned),
                                         target++);
    }
    SpawnAttributes attributes;
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP |
                                                         POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's own process id, which SignalGroup relies
    // on.
    posix_spawnattr_setpgroup(&attributes.attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    // Blocked and ignored signals would outlive the exec. With an empty mask and default actions,
    // the SIGTERM of Terminate takes effect whatever the session had set for itself.
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);

    // Holds pointers into inProgram and arguments, so neither may change until the spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(inProgram.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    // The error is the return value, not errno.
    const int error = posix_spawn(&child, inProgram.c_str(), &actions.actions,
                                  &attributes.attributes, argv.data(), environ);
    if (error != 0) {
        throw std::runtime_error("cannot start the test worker '" + inProgram +
                                 "': " + ErrorText(error));
    }
    handles->process = child;
    // Only the session's two ends leave the list. The worker's ends must be closed here, or the
    // session's own copy of the record write end would keep the record stream from ever ending.
    handles->commands = owned.Release(commandPipe[1]);
    // Made non-blocking below so that ReadRecords can report that nothing is there yet. The
    // worker's end is a separate open file, so its writes still block when the pipe is full.
    handles->records = owned.Release(recordPipe[0]);
    ::fcntl(handles->records, F_SETFL, ::fcntl(handles->records, F_GETFL) | O_NONBLOCK);
}

WorkerProcess::~WorkerProcess() {
    CloseCommands();
    if (!handles->reaped) {
        Kill();
        try {
            Wait();
        } catch (...) {
            // Nothing more can be done for a process that cannot be reaped.
        }
    }
    if (handles->records >= 0) {
        ::close(handles->records);
    }
}

bool WorkerProcess::SendCommands(const std::string& inCommands) {
    // Spans the whole loop, since any write to a pipe without a reader raises SIGPIPE, whose
    // default action would end the session.
    const PipeSignalHeld held;
    const char* data = inCommands.data();
    std::size_t left = inCommands.size();
    while (left > 0) {
        // May take only part of the data, or wait while the pipe is full; the loop goes on with
        // the rest.
        const ssize_t written = ::write(handles->commands, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void WorkerProcess::CloseCommands() noexcept {
    if (handles->commands >= 0) {
        ::close(handles->commands);
        handles->commands = -1;
    }
}

long WorkerProcess::ReadRecords(char* outBuffer, std::size_t inSize) {
    for (;;) {
        // A read of 0 bytes means that all write ends are closed, and is returned as -1 because 0
        // stands for "nothing now". A process the worker started delays this end while it holds a
        // copy of the write end.
        const ssize_t got = ::read(handles->records, outBuffer, inSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        if (got < 0) {
            // A stream that cannot be read is the end of the worker's records.
            return -1;
        }
        return got == 0 ? -1 : static_cast<long>(got);
    }
}

void WorkerProcess::WaitForRecords(const std::vector<WorkerProcess*>& inWorkers,
                                   int inTimeoutMilliseconds, std::vector<bool>& outReady) {
    std::vector<pollfd> watched;
    for (const WorkerProcess* worker : inWorkers) {
        // poll passes over a negative descriptor and leaves its revents at 0, so null workers keep
        // their place and the indexes match inWorkers.
        watched.push_back(pollfd{worker != nullptr ? worker->handles->records : -1, POLLIN, 0});
    }
    outReady.assign(inWorkers.size(), false);
    const int count = ::poll(watched.data(), watched.size(), inTimeoutMilliseconds);
    // An interrupted wait is no error: count stays negative, the loop below is skipped, and the
    // caller sees nothing ready, as after a timeout.
    if (count < 0 && errno != EINTR) {
        throw std::runtime_error("cannot wait for the test workers: " + ErrorText(errno));
    }
    for (std::size_t index = 0; count > 0 && index < watched.size(); ++index) {
        // Any event counts, not just POLLIN: a closed stream may show as POLLHUP alone, and the
        // caller must read to find the end.
        outReady[index] = watched[index].revents != 0;
    }
}

namespace {

// Signals the worker and what its bodies started in its process group, so that a helper
// process of a case that hung or was abandoned goes with it; the worker alone when it has
// left its group. Its process id, not yet reaped, cannot name another group.
void SignalGroup(pid_t inWorker, int inSignal) noexcept {
    // A negative id addresses the whole process group.
    if (::kill(-inWorker, inSignal) != 0) {
        ::kill(inWorker, inSignal);
    }
}

} // namespace

void WorkerProcess::Terminate() noexcept {
    if (!handles->reaped && handles->process > 0) {
        SignalGroup(handles->process, SIGTERM);
    }
}

void WorkerProcess::Kill() noexcept {
    if (!handles->reaped && handles->process > 0) {
        SignalGroup(handles->process, SIGKILL);
    }
}

namespace {

ProcessEnd EndOf(int inStatus) {
    ProcessEnd end;
    // Signal 11 gives crashed with value 11, an exit with status 3 gives not crashed with value 3.
    end.crashed = WIFSIGNALED(inStatus);
    end.value =
        static_cast<std::uint32_t>(end.crashed ? WTERMSIG(inStatus) : WEXITSTATUS(inStatus));
    return end;
}

} // namespace

bool WorkerProcess::Ended() {
    if (handles->reaped) {
        return true;
    }
    int status = 0;
    // With WNOHANG the result is 0 while the process runs and -1 on failure; both count as not
    // ended.
    if (::waitpid(handles->process, &status, WNOHANG) != handles->process) {
        return false;
    }
    handles->reaped = true;
    handles->end = EndOf(status);
    return true;
}

ProcessEnd WorkerProcess::Wait() {
    if (handles->reaped) {
        return handles->end;
    }
    int status = 0;
    pid_t result = -1;
    do {
        result = ::waitpid(handles->process, &status, 0);
    } while (result < 0 && errno == EINTR);
    // reaped stays false here, so a later call waits anew.
    if (result < 0) {
        throw std::runtime_error("cannot wait for the test worker: " + ErrorText(errno));
    }
    handles->reaped = true;
    handles->end = EndOf(status);
    return handles->end;
}

} // namespace host
} // namespace quorunittesting

// Worker processes on Linux and other POSIX systems: posix_spawn, pipes, waitpid.
#include "WorkerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quorunittesting {
namespace host {

namespace {

std::string ErrorText(int inError) {
    return std::strerror(inError);
}

// Closes the descriptors it holds when it goes, unless they were handed on.
class DescriptorList {
public:
    DescriptorList() = default;
    DescriptorList(const DescriptorList&) = delete;
    DescriptorList& operator=(const DescriptorList&) = delete;
    ~DescriptorList() {
        for (const int descriptor : descriptors) {
            ::close(descriptor);
        }
    }
    int Add(int inDescriptor) {
        descriptors.push_back(inDescriptor);
        return inDescriptor;
    }
    // Leaves inDescriptor open.
    int Release(int inDescriptor) {
        for (auto it = descriptors.begin(); it != descriptors.end(); ++it) {
            if (*it == inDescriptor) {
                descriptors.erase(it);
                break;
            }
        }
        return inDescriptor;
    }

private:
    std::vector<int> descriptors;
};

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

} // namespace

WorkerProcess::WorkerProcess(const std::string& inProgram,
                             const std::vector<std::string>& inArguments, int inOutput,
                             const std::vector<int>& inInherited) {
    DescriptorList owned;
    int commandPipe[2];
    int recordPipe[2];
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
    const int lowest = kFirstInherited + static_cast<int>(inInherited.size());
    SpawnActions actions;
    const int devNull = owned.Add(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (devNull < 0) {
        throw std::runtime_error("cannot open /dev/null for the test worker: " + ErrorText(errno));
    }
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(devNull, lowest, owned), 0);
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(inOutput, lowest, owned), 1);
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(commandPipe[0], lowest, owned),
                                     kCommandDescriptor);
    posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(recordPipe[1], lowest, owned),
                                     kRecordDescriptor);
    int target = kFirstInherited;
    for (const int inherited : inInherited) {
        posix_spawn_file_actions_adddup2(&actions.actions, HighCopy(inherited, lowest, owned),
                                         target++);
    }
    SpawnAttributes attributes;
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP |
                                                         POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes.attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(inProgram.c_str()));
    for (const std::string& argument : inArguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = posix_spawn(&child, inProgram.c_str(), &actions.actions,
                                  &attributes.attributes, argv.data(), environ);
    if (error != 0) {
        throw std::runtime_error("cannot start the test worker '" + inProgram +
                                 "': " + ErrorText(error));
    }
    process = child;
    commands = owned.Release(commandPipe[1]);
    records = owned.Release(recordPipe[0]);
    ::fcntl(records, F_SETFL, ::fcntl(records, F_GETFL) | O_NONBLOCK);
}

WorkerProcess::~WorkerProcess() {
    CloseCommands();
    if (!reaped) {
        Kill();
        try {
            Wait();
        } catch (...) {
            // Nothing more can be done for a process that cannot be reaped.
        }
    }
    if (records >= 0) {
        ::close(records);
    }
}

void WorkerProcess::CloseCommands() noexcept {
    if (commands >= 0) {
        ::close(commands);
        commands = -1;
    }
}

void WorkerProcess::Kill() noexcept {
    if (!reaped && process > 0) {
        ::kill(process, SIGKILL);
    }
}

bool WorkerProcess::Ended() {
    if (reaped) {
        return true;
    }
    int status = 0;
    if (::waitpid(process, &status, WNOHANG) != process) {
        return false;
    }
    reaped = true;
    end.signaled = WIFSIGNALED(status);
    end.value = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    return true;
}

ProcessEnd WorkerProcess::Wait() {
    if (reaped) {
        return end;
    }
    int status = 0;
    pid_t result = -1;
    do {
        result = ::waitpid(process, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        throw std::runtime_error("cannot wait for the test worker: " + ErrorText(errno));
    }
    reaped = true;
    if (WIFSIGNALED(status)) {
        end.signaled = true;
        end.value = WTERMSIG(status);
    } else {
        end.signaled = false;
        end.value = WEXITSTATUS(status);
    }
    return end;
}

} // namespace host
} // namespace quorunittesting

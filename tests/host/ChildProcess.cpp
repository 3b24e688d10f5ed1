/*
 * Starts a program with its standard streams redirected, feeds it input and collects what it
 * writes. The chained setters only store settings; Run turns them into pipes, StartChild forks and
 * executes, and Exchange moves the data and reaps the child. A descriptor of -1 means closed
 * throughout, which lets closing be repeated and lets poll skip finished streams. The parent must
 * close its copies of the child's ends before Exchange, or the output pipes would never reach
 * their end.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const auto kTimeout = std::chrono::seconds(120);

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
};

// Both ends close on exec, so the program keeps just the copies dup2 makes. Were it to inherit the
// write end of its own input pipe, it would never see the end of that input.
Pipe MakePipe() {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
    }
    return Pipe{ends[0], ends[1]};
}

void CloseIfOpen(int& ioDescriptor) {
    if (ioDescriptor >= 0) {
        close(ioDescriptor);
        ioDescriptor = -1;
    }
}

// Appends what is ready on inDescriptor; closes it at its end.
void Drain(int& ioDescriptor, std::string& ioText) {
    char buffer[65536];
    const ssize_t count = read(ioDescriptor, buffer, sizeof buffer);
    if (count > 0) {
        ioText.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
        // A return of 0 is the end of the stream; an interrupted read leaves the descriptor open
        // for the next poll.
        CloseIfOpen(ioDescriptor);
    }
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> inArguments)
    : arguments(std::move(inArguments)) {}

ChildProcess& ChildProcess::Input(std::string inInput) {
    input = std::move(inInput);
    return *this;
}

ChildProcess& ChildProcess::OutputToFile(std::string inPath) {
    outputFile = std::move(inPath);
    return *this;
}

ChildProcess& ChildProcess::Setup(std::function<void()> inSetup) {
    setup = std::move(inSetup);
    return *this;
}

ProcessResult ChildProcess::Run() {
    // A child that stops reading its input must not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    Pipe in = MakePipe();
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    int childOutput = out.writeEnd;
    if (!outputFile.empty()) {
        childOutput = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(childOutput, 0) << "cannot create " << outputFile;
        CloseIfOpen(out.writeEnd);
        CloseIfOpen(out.readEnd);
    }
    StartChild(in.readEnd, childOutput, err.writeEnd);
    CloseIfOpen(in.readEnd);
    CloseIfOpen(err.writeEnd);
    // With a file, out.writeEnd is already -1 and childOutput needs its own close. With a pipe the
    // two are equal, and the call below closes the descriptor once.
    if (childOutput != out.writeEnd) {
        close(childOutput);
    }
    CloseIfOpen(out.writeEnd);

    ProcessResult result;
    Exchange(in.writeEnd, out.readEnd, err.readEnd, result);
    // Exchange has waited for the child by now, so the file holds all that the child wrote.
    if (!outputFile.empty()) {
        std::ifstream file(outputFile, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        result.out = text.str();
    }
    return result;
}

ChildProcess& ChildProcess::Environment(std::string inName, std::string inValue) {
    environment.push_back(inName + "=" + inValue);
    return *this;
}

void ChildProcess::StartChild(int inInput, int inOutput, int inError) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid = fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(inInput, STDIN_FILENO);
        dup2(inOutput, STDOUT_FILENO);
        dup2(inError, STDERR_FILENO);
        // Setup sees the final streams but precedes the stored settings, so a variable given to
        // Environment overrides the same one set here.
        if (setup) {
            setup();
        }
        for (const std::string& setting : environment) {
            // Splitting at the first '=' keeps later ones in the value: "A=b=c" sets A to "b=c".
            const std::size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

void ChildProcess::Exchange(int inInput, int inOutput, int inError, ProcessResult& outResult) {
    // A blocking write of a long input could stall while the child itself waits for its output to
    // be read.
    fcntl(inInput, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
        CloseIfOpen(inInput);
    }
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (inInput >= 0 || inOutput >= 0 || inError >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the child process did not finish in time";
            kill(pid, SIGKILL);
            break;
        }
        pollfd watched[] = {{inInput, POLLOUT, 0}, {inOutput, POLLIN, 0}, {inError, POLLIN, 0}};
        // Waking at least once a second lets the deadline be checked even when the child is
        // silent.
        if (poll(watched, 3, 1000) < 0) {
            continue;
        }
        if (inInput >= 0 && watched[0].revents != 0) {
            const ssize_t count = write(inInput, input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
            }
            if ((count < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                CloseIfOpen(inInput);
            }
        }
        if (inOutput >= 0 && watched[1].revents != 0) {
            Drain(inOutput, outResult.out);
        }
        if (inError >= 0 && watched[2].revents != 0) {
            Drain(inError, outResult.err);
        }
    }
    CloseIfOpen(inInput);
    CloseIfOpen(inOutput);
    CloseIfOpen(inError);
    while (waitpid(pid, &outResult.waitStatus, 0) < 0 && errno == EINTR) {
    }
}

// The trial load on systems with fork.

#include "InitialiserTrial.h"

#include "ModuleImage.h"

#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/ExceptionDescription.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorunittesting {
namespace host {

namespace {

// How the copy ends: the file loaded, an initialiser threw (its text on the pipe), or nothing
// to tell (the loader refused the file, an initialiser exited).
constexpr int kLoaded = 0;
constexpr int kThrew = 3;
constexpr int kUntold = 4;

constexpr auto kLongestTrial = std::chrono::seconds(30);
constexpr std::size_t kLongestText = 4096;

// The copy's end of the pipe that carries what the exception said.
int reasonPipe = -1;

void WriteAll(int inDescriptor, const char* inData, std::size_t inSize) noexcept {
    while (inSize > 0) {
        const ssize_t written = ::write(inDescriptor, inData, inSize);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        inData += written;
        inSize -= static_cast<std::size_t>(written);
    }
}

// What the exception being handled says, worded as the module set words a failure to load.
std::string CurrentText() {
    const vaziduze::ExceptionDescription description = vaziduze::DescribeCurrentException();
    switch (description.message) {
    case vaziduze::ExceptionDescription::Message::kText:
        return description.text;
    case vaziduze::ExceptionDescription::Message::kNull:
        return "an exception without a message";
    case vaziduze::ExceptionDescription::Message::kNotStandard:
        return "an exception that is not a std::exception";
    default:
        return "an exception whose message cannot be read";
    }
}

// In the copy: an exception escaped an initialiser.
[[noreturn]] void OnTerminate() {
    if (std::current_exception() != nullptr) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (...) {
            try {
                std::string text = CurrentText();
                if (text.size() > kLongestText) {
                    text.resize(kLongestText);
                }
                WriteAll(reasonPipe, text.data(), text.size());
            } catch (...) {
                // No memory for the text: the copy still tells that an initialiser threw.
            }
        }
        ::_exit(kThrew);
    }
    ::_exit(kUntold);
}

// In the copy: an initialiser called exit. Registered last, so it runs before the process's own
// exit-time handlers and destructors.
void OnExit() {
    ::_exit(kUntold);
}

// In the copy: every signal the process handles gets its default action back.
void DropSignalHandlers() {
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
            current.sa_handler != SIG_IGN) {
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            sigemptyset(&byDefault.sa_mask);
            sigaction(number, &byDefault, nullptr);
        }
    }
}

void UseTheNullDevice() {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) {
        ::_exit(kUntold);
    }
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        dup2(null, descriptor);
    }
    if (null > 2) {
        close(null);
    }
}

// A folder of the trial's own for the copy's temporary files (the private copy of a module
// file that the loader still maps), removed with what is in it when the trial ends: a copy
// that ends inside the loader cannot remove them itself. Empty when none could be made.
class TrialFolder {
public:
    TrialFolder() {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            base = "/tmp";
        }
        std::string pattern = (base / "quorun-trial-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) {
            path = pattern;
        }
    }
    ~TrialFolder() {
        if (!path.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
    TrialFolder(const TrialFolder&) = delete;
    TrialFolder& operator=(const TrialFolder&) = delete;

    const std::string& Path() const noexcept { return path; }

private:
    std::string path;
};

[[noreturn]] void LoadInCopy(const std::string& inShownFile, const std::filesystem::path& inFile,
                             const std::string& inTemporaryFolder, int inReadEnd, int inWriteEnd) {
    close(inReadEnd);
    reasonPipe = inWriteEnd;
    if (!inTemporaryFolder.empty()) {
        setenv("TMPDIR", inTemporaryFolder.c_str(), 1);
    }
    DropSignalHandlers();
    UseTheNullDevice();
    std::set_terminate(&OnTerminate);
    if (std::atexit(&OnExit) != 0) {
        ::_exit(kUntold);
    }
    try {
        // As the real load will: from a private copy when an earlier image is still mapped.
        ModuleImage image(inShownFile, inFile, true);
        image.Abandon();
    } catch (...) {
        ::_exit(kUntold);
    }
    ::_exit(kLoaded);
}

// Reads what the copy writes until it closes the pipe or the trial took too long; false then.
bool ReadReason(int inReadEnd, std::string& outReason) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestTrial;
    char buffer[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd wait{inReadEnd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false; // too long, or it cannot be waited for
        }
        const ssize_t count = ::read(inReadEnd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return true;
        }
        if (outReason.size() < kLongestText) {
            outReason.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

// Waits for the copy, ending it first when it took too long; its exit status, or kUntold.
int EndOfCopy(pid_t inCopy, bool inEnded) {
    if (!inEnded) {
        kill(inCopy, SIGKILL);
    }
    int status = 0;
    while (waitpid(inCopy, &status, 0) < 0) {
        if (errno != EINTR) {
            return kUntold;
        }
    }
    return inEnded && WIFEXITED(status) ? WEXITSTATUS(status) : kUntold;
}

} // namespace

void InitialiserTrial::Run(const std::string& inShownFile, const std::filesystem::path& inPath) {
    const TrialFolder folder;
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return; // no trial: the real load goes ahead as it would without one
    }
    const pid_t copy = fork();
    if (copy == 0) {
        LoadInCopy(inShownFile, inPath, folder.Path(), ends[0], ends[1]);
    }
    close(ends[1]);
    if (copy < 0) {
        close(ends[0]);
        return;
    }
    std::string reason;
    bool ended = false;
    try {
        ended = ReadReason(ends[0], reason);
    } catch (...) {
        close(ends[0]);
        EndOfCopy(copy, false);
        throw;
    }
    close(ends[0]);
    if (EndOfCopy(copy, ended) == kThrew) {
        throw ModuleError(
            inShownFile,
            "cannot load module '" + inShownFile + "': its initialisation threw: " +
                (reason.empty() ? "an exception whose message cannot be read" : reason));
    }
}

} // namespace host
} // namespace quorunittesting

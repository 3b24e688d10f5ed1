// The standard output stream against descriptors that are slow, full, closed or broken. Each
// case runs in a child process, which owns its descriptors and the stream's remembered error.

#if !defined(_WIN32)

#include "Descriptors.h"

#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace streams = vaziduze::utility::streams;

using testsupport::ReadAll;

// Runs inChild in a child process and returns its exit status (-1: it did not exit normally).
int InChild(const std::function<int()>& inChild) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(inChild());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "line N" and CR LF for N below inCount, the text a slow reader must receive whole.
std::string NumberedLines(int inCount) {
    std::string text;
    for (int index = 0; index < inCount; ++index) {
        text += "line " + std::to_string(index) + "\r\n";
    }
    return text;
}

TEST(UTF16OutFaults, WaitsForANonBlockingPipeInsteadOfDroppingText) {
    const std::string expected = NumberedLines(25000); // about 270 KB, many pipe buffers
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
        vaziduze::UTF16OutputStream& out = streams::UTF16Out();
        for (int index = 0; index < 25000; ++index) {
            out << "line " << index << "\r\n";
            if (index % 1000 == 0) {
                out.flush();
            }
        }
        out.flush();
        ::_exit(streams::FirstWriteError(out) == 0 ? 0 : 1);
    }
    ::close(ends[1]);
    // A slow reader: the pipe fills up long before it starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string received = ReadAll(ends[0]);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

struct BrokenOutput {
    const char* name;
    std::function<void()> makeDescriptorOne; // runs in the child
    int error;
};

TEST(UTF16OutFaults, RemembersTheFirstFailedWrite) {
    const BrokenOutput cases[] = {
        {"full device",
         [] {
             const int full = ::open("/dev/full", O_WRONLY);
             ::dup2(full, 1);
             ::close(full);
         },
         ENOSPC},
        {"closed", [] { ::close(1); }, EBADF},
        {"pipe without a reader, SIGPIPE ignored",
         [] {
             int ends[2];
             if (::pipe(ends) == 0) {
                 std::signal(SIGPIPE, SIG_IGN);
                 ::close(ends[0]);
                 ::dup2(ends[1], 1);
                 ::close(ends[1]);
             }
         },
         EPIPE},
    };
    for (const BrokenOutput& entry : cases) {
        SCOPED_TRACE(entry.name);
        const int status = InChild([&] {
            vaziduze::UTF16OutputStream& out = streams::UTF16Out();
            if (streams::FirstWriteError(out) != 0) {
                return 10;
            }
            entry.makeDescriptorOne();
            out << "lost" << vaziduze::flush;
            if (streams::FirstWriteError(out) != entry.error) {
                return 11;
            }
            // A later write that gets through does not clear it.
            const int file = ::open("/dev/null", O_WRONLY);
            ::dup2(file, 1);
            out << "delivered" << vaziduze::flush;
            return streams::FirstWriteError(out) == entry.error ? 0 : 12;
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(UTF16OutFaults, OtherStreamsReportNoError) {
    vaziduze::oUTF16StringStream text;
    text << "x" << vaziduze::flush;
    EXPECT_EQ(streams::FirstWriteError(text), 0);
}

} // namespace

#endif

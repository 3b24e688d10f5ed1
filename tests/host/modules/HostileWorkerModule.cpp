// Test bodies that are hostile to the worker an isolated run gives them: ones that leave an
// exit handler behind that ends the process badly after the last case, ones that write on or
// close the worker's descriptors, one that looks at what a program it starts inherits.
#include "FunctionSuite.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

// Above every descriptor a worker has.
constexpr int kDescriptorsLooked = 1024;

void Passes(TestFunction&, TestContext&) {}

void AbortsAtExit(TestFunction&, TestContext&) {
    std::atexit([] { std::abort(); });
}

void ExitsAtExit(TestFunction&, TestContext&) {
    std::atexit([] { std::_Exit(3); });
}

void HangsAtExit(TestFunction&, TestContext&) {
    std::atexit([] {
        for (;;) {
            ::pause();
        }
    });
}

// As a daemon does before it goes on.
void ClosesEveryDescriptor(TestFunction&, TestContext&) {
    for (int descriptor = 3; descriptor < kDescriptorsLooked; ++descriptor) {
        ::close(descriptor);
    }
}

// Pipes the tests' own runner passed down may have lost their readers: a write there is no
// signal that ends the case.
void WritesOnEveryPipe(TestFunction&, TestContext&) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    for (int descriptor = 3; descriptor < kDescriptorsLooked; ++descriptor) {
        struct stat status {};
        if (::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
            (void)!::write(descriptor, "garbage!", 8);
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

// Where the worker was started with its pipes.
void WritesOnThreeAndFour(TestFunction&, TestContext&) {
    (void)!::write(3, "garbage!", 8);
    (void)!::write(4, "garbage!", 8);
    ::close(3);
    ::close(4);
}

// A program the body starts has no descriptor of the worker's beyond the standard ones.
void StartsAProgram(TestFunction&, TestContext&) {
    QUORUN_CHECK(std::system("for n in 3 4 5 6 7; do [ -e /proc/$$/fd/$n ] && echo open $n; "
                             "done; echo looked") == 0);
}

// Writes into a pipe nobody reads: the signal of the broken pipe ends the process, as it would
// end the session's.
void WritesToABrokenPipe(TestFunction&, TestContext&) {
    int ends[2];
    QUORUN_CHECK(::pipe(ends) == 0);
    ::close(ends[0]);
    (void)!::write(ends[1], "lost", 4);
    ::close(ends[1]);
}

// Starts a helper process that would live for ever, says its process id and hangs.
void HangsWithAHelper(TestFunction&, TestContext&) {
    const pid_t helper = ::fork();
    if (helper == 0) {
        for (;;) {
            ::pause();
        }
    }
    std::printf("helper %d\n", static_cast<int>(helper));
    for (;;) {
        ::pause();
    }
}

quorunittesting::Test* MakeHostileSuite() {
    using quorun_test_modules::FunctionSuite;
    auto top = std::make_unique<quorunittesting::TestSuite>("Hostile");
    top->AddTest(FunctionSuite("AbortsAtExit", {{u"Leaves", &AbortsAtExit}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite("ExitsAtExit", {{u"Leaves", &ExitsAtExit}}));
    top->AddTest(FunctionSuite("HangsAtExit", {{u"Leaves", &HangsAtExit}}));
    top->AddTest(FunctionSuite("Stream", {{u"Closes", &ClosesEveryDescriptor},
                                          {u"Writes", &WritesOnEveryPipe},
                                          {u"WritesOnThreeAndFour", &WritesOnThreeAndFour},
                                          {u"After", &Passes}}));
    top->AddTest(FunctionSuite("Inherits", {{u"StartsAProgram", &StartsAProgram}}));
    top->AddTest(FunctionSuite("Helper", {{u"Hangs", &HangsWithAHelper}}));
    top->AddTest(FunctionSuite("Pipe", {{u"Broken", &WritesToABrokenPipe}}));
    return top.release();
}

} // namespace

QUORUN_REGISTER_TEST("Hostile", &MakeHostileSuite);

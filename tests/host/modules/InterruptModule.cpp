// Test bodies that interrupt their isolated session twice, as a user pressing Ctrl-C twice
// would: the worker's parent is the session, which gets SIGINT with kill(). The second signal
// is sent once the first has been taken (no longer pending in /proc), so that the two are never
// merged into one. Then the body waits for an end that only the session can give it.
#include "FunctionSuite.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

[[noreturn]] void WaitForever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Whether inSignal is pending for the process inProcess as a whole.
bool Pending(pid_t inProcess, int inSignal) {
    std::ifstream status("/proc/" + std::to_string(inProcess) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0) {
            const std::uint64_t mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (mask >> (inSignal - 1) & 1) != 0;
        }
    }
    return false;
}

// Sends SIGINT to the session and waits until it has been taken.
void InterruptSession() {
    const pid_t session = ::getppid();
    ::kill(session, SIGINT);
    for (int waited = 0; waited < 10000 && Pending(session, SIGINT); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void InterruptSessionTwice() {
    InterruptSession();
    InterruptSession();
}

void InterruptsOnce(TestFunction&, TestContext&) {
    InterruptSession();
}

void Passes(TestFunction&, TestContext&) {}

void Waits(TestFunction&, TestContext&) {
    WaitForever();
}

void InterruptsTwice(TestFunction&, TestContext& inContext) {
    std::printf("written before the interrupts\n");
    inContext.TraceOut() << u"traced before the interrupts\r\n";
    inContext.TraceOut().flush();
    InterruptSessionTwice();
    WaitForever();
}

// Every signal blocked, and threads of its own that keep running: the worker still ends.
void BlocksSignalsAndSpawnsThreads(TestFunction&, TestContext&) {
    sigset_t every;
    sigfillset(&every);
    pthread_sigmask(SIG_SETMASK, &every, nullptr);
    for (int count = 0; count < 3; ++count) {
        std::thread([] {
            for (volatile std::uint64_t spins = 0;; spins = spins + 1) {
            }
        }).detach();
    }
    InterruptSessionTwice();
    WaitForever();
}

// A user who presses Ctrl-C again and again: a process of its own sends the session ten
// interrupts, each once the one before has been taken, so that they also come while the run
// that the second one ended ends and at the prompt after it; it says "hammered" on standard
// error (the session's own) when it is done. The worker waits for its end meanwhile.
void IsHammered(TestFunction&, TestContext&) {
    const pid_t session = ::getppid();
    if (::fork() == 0) {
        // A group of its own: the session ends the worker's group when it ends the run.
        ::setpgid(0, 0);
        for (int descriptor = 3; descriptor < 1024; ++descriptor) {
            ::close(descriptor);
        }
        for (int sent = 0; sent < 10; ++sent) {
            if (::kill(session, SIGINT) != 0) {
                ::_exit(1);
            }
            for (int waited = 0; waited < 10000 && Pending(session, SIGINT); ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        static const char kDone[] = "hammered\n";
        static_cast<void>(::write(2, kDone, sizeof kDone - 1));
        ::_exit(0);
    }
    WaitForever();
}

// Tells on standard error (the session's own) which process to interrupt, then waits.
void WaitsToBeInterrupted(TestFunction&, TestContext&) {
    std::fprintf(stderr, "interrupt %ld\n", static_cast<long>(::getppid()));
    WaitForever();
}

quorunittesting::Test* MakeSecondInterrupt() {
    using quorun_test_modules::FunctionSuite;
    auto top = std::make_unique<quorunittesting::TestSuite>("SecondInterrupt");
    // Each first in its suite: a worker runs the cases it was given one after the other without
    // waiting for the session, so that a case before it could still be on its way.
    top->AddTest(FunctionSuite("Serial", {{u"Twice", &InterruptsTwice}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite(
        "Hostile",
        {{u"BlocksSignalsAndSpawnsThreads", &BlocksSignalsAndSpawnsThreads}, {u"After", &Passes}}));
    // Under --jobs 3 the first case is the one the trace waits for while the second interrupts.
    top->AddTest(FunctionSuite(
        "Jobs", {{u"Waits", &Waits}, {u"Twice", &InterruptsTwice}, {u"Quick", &Passes}}));
    top->AddTest(FunctionSuite("Once", {{u"Stops", &InterruptsOnce}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite("Waits", {{u"ForTheUser", &WaitsToBeInterrupted}}));
    top->AddTest(FunctionSuite("Hammered", {{u"AgainAndAgain", &IsHammered}}));
    top->AddTest(FunctionSuite("Passes", {{u"Quickly", &Passes}}));
    return top.release();
}

} // namespace

QUORUN_REGISTER_TEST("SecondInterrupt", &MakeSecondInterrupt);

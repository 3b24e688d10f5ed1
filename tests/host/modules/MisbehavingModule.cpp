// Test bodies that end the process, hang (one with every signal blocked), write with the C and C++
// standard streams or interrupt their own run. Each suite starts with a passing test, so the output
// shows what survives. The suites of "Escaped" end the process from cases whose names hold an
// escape character, for the messages that name the running test.
#include "FunctionSuite.h"
#include "TestBodies.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace {

using quorun_test_modules::FunctionSuite;
using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Exits(TestFunction&, TestContext&) {
    std::exit(0);
}

void Hangs(TestFunction&, TestContext&) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Hangs with every signal blocked, as code does around the creation of its threads.
void HangsWithEverySignalBlocked(TestFunction& inFunction, TestContext& inContext) {
    sigset_t every;
    sigfillset(&every);
    pthread_sigmask(SIG_BLOCK, &every, nullptr);
    Hangs(inFunction, inContext);
}

void PrintsWithStdio(TestFunction&, TestContext&) {
    std::printf("printf from a body\n");
}

void PrintsWithCout(TestFunction&, TestContext&) {
    std::cout << "cout from a body\n";
}

// A load from an unmapped page near address 0 (not null itself, which the undefined-behaviour
// checks of a sanitizer build would catch first).
void ReadsUnmappedMemory(TestFunction&, TestContext&) {
    // Read from a volatile, so that an optimising build cannot see the address and refuse it.
    static volatile std::uintptr_t address = 64;
    volatile int* nowhere = reinterpret_cast<volatile int*>(address);
    QUORUN_CHECK(*nowhere == 0);
}

// Recurses until the stack overflows; the bound is never reached.
int Recurse(volatile int inDepth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(inDepth);
    if (inDepth < 0) {
        return 0;
    }
    return Recurse(inDepth + 1) + frame[0];
}

void OverflowsTheStack(TestFunction&, TestContext&) {
    QUORUN_CHECK(Recurse(0) != 0);
}

void RaisesBus(TestFunction&, TestContext&) {
    std::raise(SIGBUS);
}
void RaisesHup(TestFunction&, TestContext&) {
    std::raise(SIGHUP);
}
void RaisesAlarm(TestFunction&, TestContext&) {
    std::raise(SIGALRM);
}
void RaisesXcpu(TestFunction&, TestContext&) {
    std::raise(SIGXCPU);
}
void RaisesFpe(TestFunction&, TestContext&) {
    std::raise(SIGFPE);
}
void RaisesIll(TestFunction&, TestContext&) {
    std::raise(SIGILL);
}
void RaisesTerm(TestFunction&, TestContext&) {
    std::raise(SIGTERM);
}
void Aborts(TestFunction&, TestContext&) {
    std::abort();
}

void InterruptsOnce(TestFunction&, TestContext&) {
    std::raise(SIGINT);
}

void InterruptsTwice(TestFunction&, TestContext&) {
    std::raise(SIGINT);
    std::raise(SIGINT);
}

quorunittesting::Test* MakeExit() {
    return FunctionSuite(
               "Exit", {{u"A1", &testsupport::Pass}, {u"A2", &Exits}, {u"A3", &testsupport::Pass}})
        .release();
}

quorunittesting::Test* MakeHang() {
    return FunctionSuite("Hang", {{u"Before", &testsupport::Pass}, {u"Forever", &Hangs}}).release();
}

quorunittesting::Test* MakeMasked() {
    return FunctionSuite("Masked", {{u"Before", &testsupport::Pass},
                                    {u"Forever", &HangsWithEverySignalBlocked}})
        .release();
}

quorunittesting::Test* MakePrint() {
    return FunctionSuite("Print", {{u"Stdio", &PrintsWithStdio},
                                   {u"Cout", &PrintsWithCout},
                                   {u"Crash", &ReadsUnmappedMemory}})
        .release();
}

quorunittesting::Test* MakeSignal() {
    auto signal = std::make_unique<quorunittesting::TestSuite>("Signal");
    const struct {
        const char* name;
        TestFunction::TestBody body;
    } crashes[] = {{"Segv", &ReadsUnmappedMemory},
                   {"Bus", &RaisesBus},
                   {"Hup", &RaisesHup},
                   {"Alarm", &RaisesAlarm},
                   {"Xcpu", &RaisesXcpu},
                   {"Fpe", &RaisesFpe},
                   {"Ill", &RaisesIll},
                   {"Abort", &Aborts},
                   {"Term", &RaisesTerm},
                   {"Stack", &OverflowsTheStack}};
    for (const auto& crash : crashes) {
        signal->AddTest(
            FunctionSuite(crash.name, {{u"Before", &testsupport::Pass}, {u"Crash", crash.body}}));
    }
    return signal.release();
}

quorunittesting::Test* MakeInterrupt() {
    auto interrupt = std::make_unique<quorunittesting::TestSuite>("Interrupt");
    interrupt->AddTest(FunctionSuite("Once", {{u"Before", &testsupport::Pass},
                                              {u"Stops", &InterruptsOnce},
                                              {u"After", &testsupport::Pass}}));
    interrupt->AddTest(
        FunctionSuite("Twice", {{u"Ends", &InterruptsTwice}, {u"After", &testsupport::Pass}}));
    return interrupt.release();
}

void RaisesSegmentationFault(TestFunction&, TestContext&) {
    std::raise(SIGSEGV);
}

const char16_t kEscExits[] = {u'E', u's', u'c', 0x1B, u'E', u'x', u'i', u't', u's', 0};
const char16_t kEscCrashes[] = {u'E', u's', u'c', 0x1B, u'C', u'r', u'a', u's', u'h', 0};
const char16_t kEscHangs[] = {u'E', u's', u'c', 0x1B, u'H', u'a', u'n', u'g', u's', 0};

quorunittesting::Test* MakeEscaped() {
    auto escaped = std::make_unique<quorunittesting::TestSuite>("Escaped");
    escaped->AddTest(FunctionSuite("Exit", {{u"Before", &testsupport::Pass}, {kEscExits, &Exits}}));
    escaped->AddTest(FunctionSuite(
        "Signal", {{u"Before", &testsupport::Pass}, {kEscCrashes, &RaisesSegmentationFault}}));
    escaped->AddTest(FunctionSuite("Hang", {{u"Before", &testsupport::Pass}, {kEscHangs, &Hangs}}));
    return escaped.release();
}

} // namespace

QUORUN_REGISTER_TEST("Escaped", &MakeEscaped);
QUORUN_REGISTER_TEST("Exit", &MakeExit);
QUORUN_REGISTER_TEST("Hang", &MakeHang);
QUORUN_REGISTER_TEST("Interrupt", &MakeInterrupt);
QUORUN_REGISTER_TEST("Masked", &MakeMasked);
QUORUN_REGISTER_TEST("Print", &MakePrint);
QUORUN_REGISTER_TEST("Signal", &MakeSignal);

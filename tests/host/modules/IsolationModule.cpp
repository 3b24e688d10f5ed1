// Test bodies for isolated runs: ones that end their process in each way, one that never
// returns, ones that write to every stream, ones that stop the run in each way.
#include "FunctionSuite.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

void Fails(TestFunction&, TestContext&) {
    QUORUN_CHECK(1 + 1 == 3);
}

void Writes(TestFunction&, TestContext& inContext) {
    std::printf("printf line\n");
    std::cout << "cout line\n";
    std::fprintf(stderr, "stderr line\n");
    inContext.TraceOut() << u"trace line \u00e9" << u"\r\n";
}

// A segmentation fault without undefined behaviour, which the sanitizers would report as such:
// the signal with its default action. On Windows, where raising the signal only exits, an access
// violation that nothing handles.
void WritesThenCrashes(TestFunction&, TestContext&) {
    std::printf("written before the crash\n");
#if defined(_WIN32)
    volatile int* nowhere = nullptr;
    *nowhere = 1;
#else
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
#endif
}

void Exits(TestFunction&, TestContext&) {
    std::exit(3);
}

void Aborts(TestFunction&, TestContext&) {
    std::abort();
}

// Told to end, it says so on its standard output, then ends as the signal would have ended it.
void OnTerminate(int inSignal) {
    const char said[] = "asked to end\n";
    static_cast<void>(::write(1, said, sizeof said - 1));
    std::signal(inSignal, SIG_DFL);
    std::raise(inSignal);
}

void Hangs(TestFunction&, TestContext&) {
    std::signal(SIGTERM, &OnTerminate);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Deaf to being told to end: only a kill ends it.
void HangsDeaf(TestFunction&, TestContext&) {
    std::signal(SIGTERM, SIG_IGN);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

void Sleeps(TestFunction&, TestContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void Skips(TestFunction&, TestContext&) {
    QUORUN_SKIP("not on this machine");
}

// Two failures recorded, the second one with a line break of its own, then a fatal one.
void RecordsThenFails(TestFunction&, TestContext&) {
    QUORUN_EXPECT(1 == 2);
    QUORUN_EXPECT_EQ(std::string("a\r\nb"), std::string("c"));
    QUORUN_CHECK(2 == 3);
}

void SkipsOverTwoLines(TestFunction&, TestContext&) {
    QUORUN_SKIP("first line\nsecond line");
}

// A recorded failure, then an error, each with a line break of its own: both show, and the run
// stops.
void RecordsThenErrs(TestFunction&, TestContext&) {
    QUORUN_EXPECT_EQ(std::string("a\nb"), std::string("c"));
    throw quorunittesting::TestError(u"first line\nsecond line");
}

void StopsTheRun(TestFunction&, TestContext& inContext) {
    inContext.Stop();
}

void ThrowsTestError(TestFunction&, TestContext&) {
    throw quorunittesting::TestError();
}

void ThrowsSomethingElse(TestFunction&, TestContext&) {
    throw 42;
}

quorunittesting::Test* MakeIsolationSuite() {
    using quorun_test_modules::FunctionSuite;
    auto top = std::make_unique<quorunittesting::TestSuite>("Isolation");
    top->AddTest(FunctionSuite("Ends", {{u"Passes", &Passes},
                                        {u"Crashes", &WritesThenCrashes},
                                        {u"Fails", &Fails},
                                        {u"Exits", &Exits},
                                        {u"Aborts", &Aborts},
                                        {u"Writes", &Writes},
                                        {u"Last", &Passes}}));
    top->AddTest(FunctionSuite(
        "Hang", {{u"Hangs", &Hangs}, {u"HangsDeaf", &HangsDeaf}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite(
        "Slow", {{u"One", &Sleeps}, {u"Two", &Sleeps}, {u"Three", &Sleeps}, {u"Four", &Sleeps}}));
    top->AddTest(FunctionSuite(
        "Stop", {{u"Passes", &Passes}, {u"Stops", &StopsTheRun}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite("Error", {{u"Throws", &ThrowsTestError}, {u"After", &Passes}}));
    top->AddTest(FunctionSuite("Outcomes", {{u"Skips", &Skips},
                                            {u"SkipsOverTwoLines", &SkipsOverTwoLines},
                                            {u"RecordsThenFails", &RecordsThenFails},
                                            {u"RecordsThenErrs", &RecordsThenErrs},
                                            {u"After", &Passes}}));
    top->AddTest(
        FunctionSuite("Unknown", {{u"Throws", &ThrowsSomethingElse}, {u"After", &Passes}}));
    return top.release();
}

} // namespace

QUORUN_REGISTER_TEST("Isolation", &MakeIsolationSuite);

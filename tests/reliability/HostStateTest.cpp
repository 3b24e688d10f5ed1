// The library lives in somebody else's process: a whole session (commands, installation,
// listing, runs with passing, failing and erroring tests, Terminate) leaves the process-wide
// state of the C++ and C runtimes as it found it.

#include "TestBodies.h"
#include "TestDoubles.h"
#include "Utf16.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestFailure.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Console.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <exception>
#include <iostream>
#include <locale>
#include <new>
#include <string>

namespace {

using namespace quorunittesting;
using testsupport::U;

// FailWith takes this object as a template argument, so it must be a constant with static storage.
constexpr testsupport::FailureText kFailsText{"no", "state.cpp", 3, "Fails"};

Test* MakeSuite() {
    auto* suite = new TestSuite("State");
    suite->AddTest(new TestFunction(U("Pass"), &testsupport::Pass));
    suite->AddTest(new TestFunction(U("Fail"), &testsupport::FailWith<kFailsText>));
    suite->AddTest(new TestFunction(U("Error"), &testsupport::StopRun));
    return suite;
}

// Only the address of this handler matters: a value other than the default null shows up a library
// that resets the handler.
void HostNewHandler() {}
void HostTerminateHandler() {
    std::abort();
}

struct ProcessState {
    std::string globalLocale;
    std::string cLocale;
    std::new_handler newHandler;
    std::terminate_handler terminateHandler;
    void (*interruptHandler)(int);
    std::ios_base::fmtflags coutFlags;
    std::string coutLocale;
    bool coutGood;

    static ProcessState Now() {
        // signal has no way to read a handler without setting one, so the handler is swapped out
        // and put straight back. An interrupt between the two calls meets the default action.
        void (*interrupt)(int) = std::signal(SIGINT, SIG_DFL);
        std::signal(SIGINT, interrupt);
        // The values follow the order of the fields. setlocale with a null locale only queries,
        // and its text is copied because a later call may overwrite it.
        return {std::locale().name(),
                std::setlocale(LC_ALL, nullptr),
                std::get_new_handler(),
                std::get_terminate(),
                interrupt,
                std::cout.flags(),
                std::cout.getloc().name(),
                std::cout.good()};
    }
};

TEST(HostState, ASessionLeavesTheProcessWideStateAsItFoundIt) {
    std::set_new_handler(&HostNewHandler);
    std::set_terminate(&HostTerminateHandler);
    // Moves the flags off their default, so that a library switching cout back to decimal is
    // caught too.
    std::cout << std::hex;
    const ProcessState before = ProcessState::Now();

    TestRegistry::RegisterTest(U("State"), &MakeSuite);
    {
        // The inner block ends the session before the second snapshot, so its teardown is covered
        // by the comparison as well.
        testsupport::LibrarySession session;
        session.InstallRegisteredTests();
        for (const char* line :
             {"test.list", "test.run", "test.run state.fail", "test.list nothing"}) {
            vaziduze::oUTF16StringStream reply;
            EXPECT_TRUE(vaziduze::console::CommandRegistry::Execute(U(line), reply)) << line;
        }
    }

    const ProcessState after = ProcessState::Now();
    // EXPECT rather than ASSERT: each changed value gets its own report, and the resets at the end
    // still run.
    EXPECT_EQ(after.globalLocale, before.globalLocale);
    EXPECT_EQ(after.cLocale, before.cLocale);
    EXPECT_EQ(after.newHandler, before.newHandler);
    EXPECT_EQ(after.terminateHandler, before.terminateHandler);
    EXPECT_EQ(after.interruptHandler, before.interruptHandler);
    EXPECT_EQ(after.coutFlags, before.coutFlags);
    EXPECT_EQ(after.coutLocale, before.coutLocale);
    EXPECT_EQ(after.coutGood, before.coutGood);
    std::cout << std::dec;
    std::set_new_handler(nullptr);
}

} // namespace

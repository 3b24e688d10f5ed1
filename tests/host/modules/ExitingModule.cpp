// A module whose own code ends the process outside any test body: its console command
// "exit.now" calls exit(0), "abort.now" abort(), "exit.atunload" makes its static destructor
// call exit(0) when the module is unloaded, and, built with QUORUN_EXIT_IN_FACTORY, the
// factory of its test "ExitingFactory" calls exit(0) when the host installs the tests.
#include "FunctionSuite.h"
#include "TestBodies.h"

#include <vaziduze/Console.h>

#include <cstdlib>

namespace {

#if !defined(QUORUN_EXIT_IN_FACTORY)
#endif

// Calls exit(0) when destroyed (the module is unloaded), once armed.
struct ExitAtUnload {
    bool armed = false;
    ~ExitAtUnload() {
        if (armed) {
            std::exit(0);
        }
    }
};

ExitAtUnload exitAtUnload;

class ExitingCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const vaziduze::UTF16String&, vaziduze::UTF16OutputStream& inReply) override {
        inReply << u"before the exit\r\n";
        if (Name() == u"exit.atunload") {
            exitAtUnload.armed = true;
            return;
        }
        if (Name() == u"abort.now") {
            std::abort();
        }
        std::exit(0);
    }
    // A CommandFactory; the registry owns what it returns.
    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp) {
        return new ExitingCommand(inName, inHelp);
    }
};

// Registered while the module loads, so the host drops them with the module's scope.
const bool registered =
    (vaziduze::console::CommandRegistry::RegisterCommand(
         u"exit.now", u"exit.now - ends the process with exit(0).", &ExitingCommand::Create),
     vaziduze::console::CommandRegistry::RegisterCommand(
         u"abort.now", u"abort.now - ends the process with abort().", &ExitingCommand::Create),
     vaziduze::console::CommandRegistry::RegisterCommand(
         u"exit.atunload", u"exit.atunload - ends the process with exit(0) when unloaded.",
         &ExitingCommand::Create),
     true);

quorunittesting::Test* MakeExiting() {
#if defined(QUORUN_EXIT_IN_FACTORY)
    std::exit(0);
#else
    return quorun_test_modules::FunctionSuite("ExitingFactory", {{u"Passes", &testsupport::Pass}})
        .release();
#endif
}

} // namespace

QUORUN_REGISTER_TEST("ExitingFactory", &MakeExiting);

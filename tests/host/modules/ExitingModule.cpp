// A module whose own code calls exit(0) outside any test body: its console command "exit.now"
// does, and, built with QUORUN_EXIT_IN_FACTORY, the factory of its test "ExitingFactory" when
// the host installs the registered tests.
#include "FunctionSuite.h"

#include <vaziduze/Console.h>

#include <cstdlib>

namespace {

#if !defined(QUORUN_EXIT_IN_FACTORY)
void Passes(quorunittesting::TestFunction&, quorunittesting::TestContext&) {}
#endif

class ExitingCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const vaziduze::UTF16String&, vaziduze::UTF16OutputStream& inReply) override {
        inReply << u"before the exit\r\n";
        std::exit(0);
    }
    // A CommandFactory; the registry owns what it returns.
    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp) {
        return new ExitingCommand(inName, inHelp);
    }
};

const vaziduze::UTF16String kCommandName = u"exit.now";

// Registered while the module loads, so the host drops it with the module's scope.
const bool registered =
    (vaziduze::console::CommandRegistry::RegisterCommand(
         kCommandName, u"exit.now - ends the process with exit(0).", &ExitingCommand::Create),
     true);

quorunittesting::Test* MakeExiting() {
#if defined(QUORUN_EXIT_IN_FACTORY)
    std::exit(0);
#else
    return quorun_test_modules::FunctionSuite("ExitingFactory", {{u"Passes", &Passes}}).release();
#endif
}

} // namespace

QUORUN_REGISTER_TEST("ExitingFactory", &MakeExiting);

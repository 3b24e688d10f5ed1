// Registers a console command of its own, "live.greet", when it loads and never unregisters
// it: the host's registration scope is what removes it before the module is unloaded.
#include <quorunittesting/quorunittesting.h>

#include <vaziduze/Console.h>

namespace {

class GreetCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const vaziduze::UTF16String& inArguments,
                vaziduze::UTF16OutputStream& inReply) override {
        inReply << u"Hello, " << inArguments << u"!\r\n";
        inReply.flush();
    }
};

vaziduze::console::Command* CreateGreet(const vaziduze::UTF16String& inName,
                                        const vaziduze::UTF16String& inHelp) {
    return new GreetCommand(inName, inHelp);
}

struct Registration {
    Registration() {
        vaziduze::console::CommandRegistry::RegisterCommand(
            u"live.greet", u"live.greet <name> - greets the name.", &CreateGreet);
    }
};

const Registration registration;

} // namespace

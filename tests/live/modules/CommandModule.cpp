// Registers console commands of its own when it loads and never unregisters them: the host's
// registration scope is what removes them before the module is unloaded. "live.greet NAME"
// greets; "live.execute LINE" executes LINE as a console line from inside the module.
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

class ExecuteCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const vaziduze::UTF16String& inArguments,
                vaziduze::UTF16OutputStream& inReply) override {
        vaziduze::console::CommandRegistry::Execute(inArguments, inReply);
    }
};

template <typename T>
vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                   const vaziduze::UTF16String& inHelp) {
    return new T(inName, inHelp);
}

struct Registration {
    Registration() {
        vaziduze::console::CommandRegistry::RegisterCommand(
            u"live.greet", u"live.greet <name> - greets the name.", &Create<GreetCommand>);
        vaziduze::console::CommandRegistry::RegisterCommand(
            u"live.execute", u"live.execute <line> - executes a console line.",
            &Create<ExecuteCommand>);
    }
};

const Registration registration;

} // namespace

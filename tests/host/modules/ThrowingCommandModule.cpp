// Registers console commands whose errors escape to the host: "throw.standard", "throw.other",
// "throw.nullwhat" and "throw.controls".
#include "ThrowingCommand.h"

namespace {

const vaziduze::UTF16String kStandardName = u"throw.standard";
const vaziduze::UTF16String kOtherName = u"throw.other";
const vaziduze::UTF16String kMoreNames[] = {u"throw.nullwhat", u"throw.controls"};

// Registers the commands when the module is loaded and removes them when it is unloaded, so
// the registry never holds a command whose code is gone.
class CommandRegistration {
public:
    CommandRegistration() {
        using vaziduze::console::CommandRegistry::RegisterCommand;
        RegisterCommand(kStandardName, u"throw.standard - throws a std::runtime_error.",
                        &ThrowingCommand::Create);
        RegisterCommand(kOtherName, u"throw.other - throws an int.", &ThrowingCommand::Create);
        for (const vaziduze::UTF16String& name : kMoreNames) {
            RegisterCommand(name, name + u" - throws a misbehaving exception.",
                            &ThrowingCommand::Create);
        }
    }
    CommandRegistration(const CommandRegistration&) = delete;
    CommandRegistration& operator=(const CommandRegistration&) = delete;
    ~CommandRegistration() {
        for (const vaziduze::UTF16String& name : kMoreNames) {
            vaziduze::console::CommandRegistry::UnregisterCommand(name);
        }
        vaziduze::console::CommandRegistry::UnregisterCommand(kOtherName);
        vaziduze::console::CommandRegistry::UnregisterCommand(kStandardName);
    }
};

const CommandRegistration registration;

} // namespace

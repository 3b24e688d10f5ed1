// Registers two console commands whose errors escape to the host: "throw.standard" and
// "throw.other".
#include "ThrowingCommand.h"

namespace {

const vaziduze::UTF16String kStandardName = u"throw.standard";
const vaziduze::UTF16String kOtherName = u"throw.other";

// Registers the commands when the module is loaded and removes them when it is unloaded, so
// the registry never holds a command whose code is gone.
class CommandRegistration {
public:
    CommandRegistration() {
        using vaziduze::console::CommandRegistry::RegisterCommand;
        RegisterCommand(kStandardName, u"throw.standard - throws a std::runtime_error.",
                        &ThrowingCommand::Create);
        RegisterCommand(kOtherName, u"throw.other - throws an int.", &ThrowingCommand::Create);
    }
    CommandRegistration(const CommandRegistration&) = delete;
    CommandRegistration& operator=(const CommandRegistration&) = delete;
    ~CommandRegistration() {
        vaziduze::console::CommandRegistry::UnregisterCommand(kOtherName);
        vaziduze::console::CommandRegistry::UnregisterCommand(kStandardName);
    }
};

const CommandRegistration registration;

} // namespace

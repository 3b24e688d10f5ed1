#include "quorunittesting/Module.h"

#include "DriverState.h"
#include "RegistrationScopes.h"
#include "commands/CommandTexts.h"
#include "commands/List.h"
#include "commands/Run.h"

#include "quorunittesting/TestDriver.h"

#include <vaziduze/Console.h>

#include <cstdint>

namespace quorunittesting {

void Initialize() {
    using namespace commands::test;
    namespace registry = vaziduze::console::CommandRegistry;
    // The library's own commands stay until Terminate, also when a host's registration scope
    // (a module that initializes the library while it loads) is open now. A registration
    // counts only when it took place: a name registered already keeps its command.
    RegistrationScopes& scopes = RegistrationScopes::Get();
    std::uint64_t last = registry::LastRegistration();
    registry::RegisterCommand(RunCommandName, RunCommandHelp, &Run::Create);
    if (registry::LastRegistration() != last) {
        last = registry::LastRegistration();
        scopes.SetLibraryCommand(0, last);
    }
    registry::RegisterCommand(ListCommandName, ListCommandHelp, &List::Create);
    if (registry::LastRegistration() != last) {
        scopes.SetLibraryCommand(1, registry::LastRegistration());
    }
}

void Terminate() {
    using namespace commands::test;
    // Checked first, so that a refused termination leaves the commands registered too.
    driver::RefuseTerminationDuringTraversal();
    vaziduze::console::CommandRegistry::UnregisterCommand(RunCommandName);
    vaziduze::console::CommandRegistry::UnregisterCommand(ListCommandName);
    TestDriver::Terminate();
}

} // namespace quorunittesting

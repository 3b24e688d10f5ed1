#include "quorunittesting/Module.h"

#include "DriverState.h"
#include "commands/CommandTexts.h"
#include "commands/List.h"
#include "commands/Run.h"

#include "quorunittesting/TestDriver.h"

#include <vaziduze/Console.h>

namespace quorunittesting {

void Initialize() {
    using namespace commands::test;
    vaziduze::console::CommandRegistry::RegisterCommand(RunCommandName, RunCommandHelp,
                                                        &Run::Create);
    vaziduze::console::CommandRegistry::RegisterCommand(ListCommandName, ListCommandHelp,
                                                        &List::Create);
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

/*
 * Calls the driver member function chosen at construction, with the command's argument as its
 * path.
 */
#include "commands/DriverCommand.h"

namespace quorunittesting {
namespace commands {
namespace test {

DriverCommand::DriverCommand(const vaziduze::UTF16String& inName,
                             const vaziduze::UTF16String& inHelp, DriverAction inAction)
    : Command(inName, inHelp), action(inAction) {}

DriverCommand::~DriverCommand() = default;

void DriverCommand::Invoke(const vaziduze::UTF16String& inArguments,
                           vaziduze::UTF16OutputStream& inReply) {
    TestDriver* driver = TestDriver::Instance();
    // Set before the action runs, so that the trace of this call goes to this reply.
    driver->Context().SetTraceOut(inReply);
    (driver->*action)(inArguments);
}

} // namespace test
} // namespace commands
} // namespace quorunittesting

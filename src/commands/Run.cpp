/*
 * Binds the shared driver command to TestDriver::Run and supplies the factory that creates it.
 */
#include "commands/Run.h"

namespace quorunittesting {
namespace commands {
namespace test {

Run::Run(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp)
    : DriverCommand(inName, inHelp, &TestDriver::Run) {}

Run::~Run() = default;

vaziduze::console::Command* Run::Create(const vaziduze::UTF16String& inName,
                                        const vaziduze::UTF16String& inHelp) {
    // Nothing here keeps the pointer, so deleting the object falls to the receiver.
    return new Run(inName, inHelp);
}

} // namespace test
} // namespace commands
} // namespace quorunittesting

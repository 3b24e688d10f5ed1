/*
 * Binds the shared driver command to TestDriver::List and supplies the factory that creates it.
 */
#include "commands/List.h"

namespace quorunittesting {
namespace commands {
namespace test {

List::List(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp)
    : DriverCommand(inName, inHelp, &TestDriver::List) {}

List::~List() = default;

vaziduze::console::Command* List::Create(const vaziduze::UTF16String& inName,
                                         const vaziduze::UTF16String& inHelp) {
    // Nothing here keeps the pointer, so deleting the object falls to the receiver.
    return new List(inName, inHelp);
}

} // namespace test
} // namespace commands
} // namespace quorunittesting

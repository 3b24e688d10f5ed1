#include "commands/List.h"

#include "quorunittesting/TestDriver.h"

namespace quorunittesting {
namespace commands {
namespace test {

List::List(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp)
    : Command(inName, inHelp) {}

List::~List() = default;

void List::Invoke(const vaziduze::UTF16String& inArguments, vaziduze::UTF16OutputStream& inReply) {
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(inReply);
    driver->List(inArguments);
}

vaziduze::console::Command* List::Create(const vaziduze::UTF16String& inName,
                                         const vaziduze::UTF16String& inHelp) {
    return new List(inName, inHelp);
}

} // namespace test
} // namespace commands
} // namespace quorunittesting

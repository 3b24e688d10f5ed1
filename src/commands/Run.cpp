#include "commands/Run.h"

#include "quorunittesting/TestDriver.h"

namespace quorunittesting {
namespace commands {
namespace test {

Run::Run(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp)
    : Command(inName, inHelp) {}

Run::~Run() = default;

void Run::Invoke(const vaziduze::UTF16String& inArguments, vaziduze::UTF16OutputStream& inReply) {
    TestDriver* driver = TestDriver::Instance();
    driver->Context().SetTraceOut(inReply);
    driver->Run(inArguments);
}

vaziduze::console::Command* Run::Create(const vaziduze::UTF16String& inName,
                                        const vaziduze::UTF16String& inHelp) {
    return new Run(inName, inHelp);
}

} // namespace test
} // namespace commands
} // namespace quorunittesting

#pragma once

#include "quorunittesting/TestDriver.h"

#include <vaziduze/Console.h>

namespace quorunittesting {
namespace commands {
namespace test {

// The body the two console commands share: the reply stream becomes the trace of the current
// driver, then the driver lists or runs the tests at and below the argument, taken as a path.
class DriverCommand : public vaziduze::console::Command {
public:
    ~DriverCommand() override;

    void Invoke(const vaziduze::UTF16String& inArguments,
                vaziduze::UTF16OutputStream& inReply) final;

protected:
    // What the command asks of the driver: TestDriver::List or TestDriver::Run.
    using DriverAction = void (TestDriver::*)(const UTF16String& inPath);

    DriverCommand(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp,
                  DriverAction inAction);

private:
    DriverAction action;
};

} // namespace test
} // namespace commands
} // namespace quorunittesting

#pragma once

#include "commands/DriverCommand.h"

namespace quorunittesting {
namespace commands {
namespace test {

// "test.run <test path>": runs the tests at and below the path; the reply shows the run.
class Run : public DriverCommand {
public:
    Run(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp);
    ~Run() override;

    // The command factory: a new Run, owned by the console's registry.
    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp);
};

} // namespace test
} // namespace commands
} // namespace quorunittesting

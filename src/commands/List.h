#pragma once

#include "commands/DriverCommand.h"

namespace quorunittesting {
namespace commands {
namespace test {

// "test.list <test path>": lists the tests at and below the path on the reply stream.
class List : public DriverCommand {
public:
    List(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp);
    ~List() override;

    // The command factory: a new List, owned by the console's registry.
    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp);
};

} // namespace test
} // namespace commands
} // namespace quorunittesting

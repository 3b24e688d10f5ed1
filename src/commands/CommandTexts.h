#pragma once

#include <vaziduze/Strings.h>

namespace quorunittesting {
namespace commands {
namespace test {

// The names and help texts of the two console commands.
extern const vaziduze::UTF16String ListCommandName;
extern const vaziduze::UTF16String ListCommandHelp;
extern const vaziduze::UTF16String RunCommandName;
extern const vaziduze::UTF16String RunCommandHelp;

} // namespace test
} // namespace commands
} // namespace quorunittesting

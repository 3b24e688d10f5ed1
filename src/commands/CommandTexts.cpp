#include "commands/CommandTexts.h"

#include <vaziduze/Conversions.h>

namespace quorunittesting {
namespace commands {
namespace test {

using vaziduze::utility::AsciiToUTF16;

// Built in this order when the module loads, destroyed in reverse order when it unloads.
const vaziduze::UTF16String ListCommandName = AsciiToUTF16("test.list");
const vaziduze::UTF16String ListCommandHelp = AsciiToUTF16(
    "test.list <test path> - lists all registered tests starting at the specified path.");
const vaziduze::UTF16String RunCommandName = AsciiToUTF16("test.run");
const vaziduze::UTF16String RunCommandHelp =
    AsciiToUTF16("test.run <test path> - runs the test and all sub tests at the specified path.");

} // namespace test
} // namespace commands
} // namespace quorunittesting

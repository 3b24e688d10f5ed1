/*
 * Builds a command from its name and help text, and destroys it.
 */
#include "vaziduze/Console.h"

namespace vaziduze {
namespace console {

Command::Command(const UTF16String& inName, const UTF16String& inHelp)
    : name(inName), help(inHelp) {}

Command::~Command() = default;

} // namespace console
} // namespace vaziduze

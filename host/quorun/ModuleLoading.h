#pragma once

#include <vaziduze/Streams.h>

#include <string>
#include <vector>

namespace quorunittesting {
namespace host {
class ModuleSet;
}
} // namespace quorunittesting

namespace quorun {

// Loads each module into inModules, in order; false, after one diagnostic line on inErrors naming
// the file, when one does not load or its initialiser throws. An exception escaping a static
// initialiser ends the process with status 2, naming the file, instead of the runtime's message.
// Every registration the registry drops (its name taken by a module loaded before) gets a line.
bool LoadModules(const std::vector<std::string>& inFiles,
                 quorunittesting::host::ModuleSet& inModules,
                 vaziduze::UTF16OutputStream& inErrors);

// Installs the registered tests of the modules inFiles; false, after one diagnostic line naming
// the modules, when a factory throws.
bool InstallRegisteredTests(const std::vector<std::string>& inFiles,
                            vaziduze::UTF16OutputStream& inErrors);

} // namespace quorun

#pragma once

#include <vaziduze/Streams.h>

namespace quorunittesting {
namespace host {
class ModuleSet;
}
} // namespace quorunittesting

namespace quorun {

// The console commands on the host's test modules, registered with the core library's console
// while an object of this class lives (one at a time):
//   module.list              the loaded modules, their files and registered top-level tests;
//   module.load FILE         loads a module and installs its tests;
//   module.unload FILE       terminates the library, unloads the module, initialises the
//                            library again and installs the tests of the other modules;
//   module.reload [FILE]     the same, loading one module (or every one) afresh from disk.
// Replies go to the command's reply stream; a module the loader keeps mapped after unloading
// gets one warning line on the error stream.
class ModuleCommands {
public:
    // Neither is owned; both must outlive this object.
    ModuleCommands(quorunittesting::host::ModuleSet& inModules,
                   vaziduze::UTF16OutputStream& inWarnings);
    ModuleCommands(const ModuleCommands&) = delete;
    ModuleCommands& operator=(const ModuleCommands&) = delete;
    // Unregisters the commands.
    ~ModuleCommands();

    quorunittesting::host::ModuleSet& Modules() const noexcept { return modules; }
    vaziduze::UTF16OutputStream& Warnings() const noexcept { return warnings; }
    // The commands' object while one lives; null otherwise.
    static ModuleCommands* Active() noexcept;

private:
    void Unregister() noexcept;

    quorunittesting::host::ModuleSet& modules;
    vaziduze::UTF16OutputStream& warnings;
};

} // namespace quorun

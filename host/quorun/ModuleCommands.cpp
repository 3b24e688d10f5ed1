/*
 * Adds console commands that list, load, unload and reload test modules while a session runs. The
 * constructor publishes its object through a file-wide pointer and registers a factory for each
 * command; an invoked command finds the module set and the warning stream through that pointer.
 * Loading only adds code, so it installs the new tests directly, while unloading and reloading do
 * their work inside WithLibraryStopped. Replies that count cases are written once the tests are
 * installed again.
 */
#include "ModuleCommands.h"

#include "DroppedRegistrations.h"
#include "InstalledCases.h"
#include "LibraryRestart.h"
#include "LineOutput.h"

#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <vaziduze/Console.h>
#include <vaziduze/Conversions.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorun {

namespace {

using quorunittesting::host::ModuleInfo;
using quorunittesting::host::ModuleSet;
using vaziduze::UTF16OutputStream;
using vaziduze::UTF16String;
namespace CommandRegistry = vaziduze::console::CommandRegistry;

// The factories receive just a name and a help text, so this pointer is how a command reaches its
// module set. Set by the constructor, cleared by Unregister.
ModuleCommands* active = nullptr;

std::string ToUTF8(const UTF16String& inText) {
    const vaziduze::UTF8String bytes = vaziduze::utility::UTF16to8(inText);
    return std::string(bytes.data(), bytes.size());
}

UTF16String Quoted(const std::string& inFile) {
    return u"'" + FromUTF8(inFile) + u"'";
}

// "2 registered tests, 5 cases": the module's top-level tests and the cases installed under
// them.
UTF16String TestCount(const std::vector<UTF16String>& inTests) {
    const std::size_t tests = inTests.size();
    // Lists the driver's tree, so the module's tests must be installed by now; before that the
    // count would miss them.
    const std::size_t cases = InstalledCases(inTests);
    return FromUTF8(std::to_string(tests)) +
           (tests == 1 ? u" registered test, " : u" registered tests, ") +
           FromUTF8(std::to_string(cases)) + (cases == 1 ? u" case" : u" cases");
}

ModuleCommands& Commands() {
    if (active == nullptr) {
        throw std::logic_error("the module commands have no module set");
    }
    return *active;
}

// The file named by a command's argument text; the whole text, blanks inside included.
std::string FileArgument(const UTF16String& inArguments, const char* inCommand) {
    if (inArguments.empty()) {
        throw std::invalid_argument(std::string(inCommand) + " needs a module FILE");
    }
    return ToUTF8(inArguments);
}

// Refuses to unload modules from inside another command: that command's code may be the
// module's, and it would return into code that is gone.
void RefuseInsideAnotherCommand(const char* inCommand) {
    // The command asking is itself running, so 1 means it was called directly and 2 that another
    // command called it.
    if (CommandRegistry::RunningCommands() > 1) {
        throw std::logic_error(std::string(inCommand) +
                               " cannot run inside another command, whose code may belong to "
                               "the module");
    }
}

void WarnIfStillMapped(bool inUnmapped, const std::string& inFile) {
    if (!inUnmapped) {
        WriteDiagnostic(Commands().Warnings(),
                        u"module " + Quoted(inFile) +
                            u" stays mapped after unloading (it has unique symbols; build it "
                            u"with -fno-gnu-unique); its registrations are gone, and loading it "
                            u"again runs a fresh copy");
    }
}

class ListCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const UTF16String&, UTF16OutputStream& inReply) override {
        const std::vector<ModuleInfo> modules = Commands().Modules().Modules();
        WriteLine(inReply, u"Loaded modules:");
        if (modules.empty()) {
            WriteLine(inReply, u"    none");
        }
        for (const ModuleInfo& module : modules) {
            // The bracket opened here is closed after the optional note about the private copy.
            UTF16String line = u"    " + FromUTF8(module.file) + u" (" + TestCount(module.tests);
            if (module.privateCopy) {
                line += u", running from a private copy";
            }
            WriteLine(inReply, line + u")");
            for (const UTF16String& test : module.tests) {
                WriteLine(inReply, u"        " + test);
            }
        }
    }
};

class LoadCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        const std::string file = FileArgument(inArguments, "module.load");
        {
            // The block ends the watch for dropped registrations before the tests are installed.
            // When Load throws, neither the report nor the installation is reached.
            const DroppedRegistrations dropped;
            Commands().Modules().Load(file);
            dropped.Report(file, Commands().Warnings());
        }
        // Comes before the reply, whose TestCount needs the new tests in the tree.
        quorunittesting::TestRegistry::InstallRegisteredTests();
        WriteLine(inReply, u"Loaded module " + Quoted(file) + u" (" +
                               TestCount(Commands().Modules().Info(file).tests) + u").");
    }
};

class UnloadCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        const std::string file = FileArgument(inArguments, "module.unload");
        RefuseInsideAnotherCommand("module.unload");
        ModuleSet& modules = Commands().Modules();
        // Checked before the library is stopped, so a mistyped name does not cost a restart of all
        // tests.
        if (!modules.Contains(file)) {
            throw quorunittesting::host::ModuleError(file, "cannot unload module '" + file +
                                                               "': it is not loaded");
        }
        bool unmapped = true;
        // Once this returns, the library runs again with the remaining modules' tests. If Unload
        // throws, the error leaves Invoke here and no reply is written.
        WithLibraryStopped([&] { unmapped = modules.Unload(file); });
        WriteLine(inReply, u"Unloaded module " + Quoted(file) + u".");
        WarnIfStillMapped(unmapped, file);
    }
};

class ReloadCommand : public vaziduze::console::Command {
public:
    using Command::Command;
    void Invoke(const UTF16String& inArguments, UTF16OutputStream& inReply) override {
        RefuseInsideAnotherCommand("module.reload");
        ModuleSet& modules = Commands().Modules();
        std::vector<std::string> files;
        // No argument means every loaded module. With none loaded the list stays empty: the
        // library still restarts, and nothing is written.
        if (inArguments.empty()) {
            for (const ModuleInfo& module : modules.Modules()) {
                files.push_back(module.file);
            }
        } else {
            files.push_back(ToUTF8(inArguments));
            if (!modules.Contains(files.front())) {
                throw quorunittesting::host::ModuleError(files.front(), "cannot reload module '" +
                                                                            files.front() +
                                                                            "': it is not loaded");
            }
        }
        std::string failures;
        std::vector<std::pair<std::string, bool>> reloaded;
        // One stop serves the whole list, however many files it has.
        WithLibraryStopped([&] {
            for (const std::string& file : files) {
                try {
                    const DroppedRegistrations dropped;
                    // Reload runs before the entry is added, so a module that fails to reload gets
                    // no success line below.
                    reloaded.emplace_back(file, modules.Reload(file));
                    dropped.Report(file, Commands().Warnings());
                } catch (const quorunittesting::host::ModuleError& inError) {
                    failures += (failures.empty() ? "" : "; ") + std::string(inError.what());
                }
            }
        });
        // Waits until the library is up again, because TestCount lists installed tests.
        for (const auto& module : reloaded) {
            WriteLine(inReply, u"Reloaded module " + Quoted(module.first) + u" (" +
                                   TestCount(modules.Info(module.first).tests) + u").");
            WarnIfStillMapped(module.second, module.first);
        }
        // Thrown last, so that the modules that did reload are reported before the command fails.
        if (!failures.empty()) {
            throw std::runtime_error(failures);
        }
    }
};

// Gives every command class a factory of the one signature the table stores. Nothing here keeps
// the pointer; the caller takes over the new object.
template <typename T>
vaziduze::console::Command* Create(const UTF16String& inName, const UTF16String& inHelp) {
    return new T(inName, inHelp);
}

struct CommandText {
    const char16_t* name;
    const char16_t* help;
    vaziduze::console::CommandFactory factory;
};

// Both registering and unregistering walk this table, so a command added here is covered by both.
const CommandText kCommands[] = {
    {u"module.list", u"module.list - lists the loaded test modules with their registered tests.",
     &Create<ListCommand>},
    {u"module.load", u"module.load <file> - loads a test module and installs its tests.",
     &Create<LoadCommand>},
    {u"module.reload",
     u"module.reload [<file>] - loads a test module, or every one, afresh from its file.",
     &Create<ReloadCommand>},
    {u"module.unload", u"module.unload <file> - unloads a test module with its tests.",
     &Create<UnloadCommand>},
};

} // namespace

ModuleCommands::ModuleCommands(ModuleSet& inModules, UTF16OutputStream& inWarnings)
    : modules(inModules), warnings(inWarnings) {
    // Stands before the try block: refusing a second object must not run Unregister, which would
    // take away the first one's commands and pointer.
    if (active != nullptr) {
        throw std::logic_error("the module commands are registered already");
    }
    active = this;
    // A constructor that throws gets no destructor call, so the commands registered so far are
    // removed here. Unregister goes through the whole table, including names not reached yet.
    try {
        for (const CommandText& command : kCommands) {
            CommandRegistry::RegisterCommand(command.name, command.help, command.factory);
        }
    } catch (...) {
        Unregister();
        throw;
    }
}

ModuleCommands::~ModuleCommands() {
    Unregister();
}

void ModuleCommands::Unregister() noexcept {
    for (const CommandText& command : kCommands) {
        CommandRegistry::UnregisterCommand(command.name);
    }
    // Cleared last, so the pointer holds for as long as a command is registered.
    active = nullptr;
}

ModuleCommands* ModuleCommands::Active() noexcept {
    return active;
}

} // namespace quorun

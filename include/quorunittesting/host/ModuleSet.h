#pragma once

#include <quorunittesting/TestRegistry.h>

#include <vaziduze/Strings.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorunittesting {
namespace host {

// A module file that could not be loaded, unloaded or reloaded; what() names the file as the
// caller gave it and says why.
class ModuleError : public std::runtime_error {
public:
    ModuleError(const std::string& inFile, const std::string& inMessage);

    const std::string& File() const noexcept { return file; }

private:
    std::string file;
};

// What the module set holds of one loaded module.
struct ModuleInfo {
    // The file as the caller named it.
    std::string file;
    // The names of the top-level tests the module registered while it loaded, in ascending
    // order (names that another module had registered first are not its own).
    std::vector<vaziduze::UTF16String> tests;
    // True when the module runs from a private copy of its file (see Load).
    bool privateCopy = false;
    // A descriptor the set keeps open on the loaded content while the module is loaded (not
    // the caller's to close), so that a worker process loads exactly that content; -1 where
    // there is none (Windows).
    int descriptor = -1;
    // The file the loader mapped: the module's file or its private copy. On Windows the copy
    // stays unchanged while the module is loaded, so that a worker process that loads it loads
    // exactly that content.
    std::filesystem::path loadedFile;
};

// The test modules a host loaded, in load order. Each module loads inside a registration
// scope of its own, which is dropped before the module is unloaded: its tests and the console
// commands it registered while loading are forgotten with it.
//
// The host's rule: terminate the library (quorunittesting::Terminate, which deletes every
// installed test) before unloading or reloading a module whose tests are installed, then
// initialise it again and install the tests of the modules that remain.
class ModuleSet {
public:
    ModuleSet();
    ModuleSet(const ModuleSet&) = delete;
    ModuleSet& operator=(const ModuleSet&) = delete;
    // Unloads whatever is still loaded, the last loaded first.
    ~ModuleSet();

    // Loads the module file inFile with every symbol resolved at once; its static registrars
    // run. A file name without a folder means the file in the current folder; the loader's
    // search path is never used. When an earlier image of the same file is still mapped (a
    // module the loader could not unload), a private copy of the file is loaded instead, so
    // that the file's current content runs; on Windows every module runs from a private copy,
    // so that its file can be rebuilt while it is loaded. Throws ModuleError when the file is
    // loaded already or does not load.
    void Load(const std::string& inFile);

    // Drops the module's registrations and unloads it. Returns false when the loader kept the
    // image mapped (on Linux, a module with unique symbols, STB_GNU_UNIQUE, which building
    // with -fno-gnu-unique avoids): its registrations are gone all the same, and a later Load
    // of the file runs a fresh copy. Throws ModuleError when the file is not loaded.
    bool Unload(const std::string& inFile);

    // Unloads the module and loads its file afresh from disk; returns what Unload returned.
    // When the new load fails, the module is no longer in the set and ModuleError says why.
    bool Reload(const std::string& inFile);

    // Unloads every module, the last loaded first.
    void UnloadAll() noexcept;

    // Off by default. When on, Load and Reload first load the module in a short-lived copy of
    // the process (POSIX systems; elsewhere nothing changes), so that a static initialiser that
    // throws is a ModuleError ("cannot load module 'FILE': its initialisation threw: TEXT")
    // instead of the end of the process, which the C++ runtime terminates when an exception
    // leaves the loader. The copy has the null device as its standard streams and none of the
    // process's signal or exit handlers; what the initialisers do outside the process (a file
    // they write) happens twice. A host turns it on once its start-up is over, when a module
    // that does not load must not end the session.
    void SetInitialiserTrial(bool inOn) noexcept { initialiserTrial = inOn; }

    // On by default. When off, a module on Windows runs from its file itself instead of a
    // private copy (a worker of an isolated run so loads the private copies of its session,
    // which stay unchanged while the session has them loaded); elsewhere nothing changes.
    void SetPrivateCopies(bool inOn) noexcept { privateCopies = inOn; }

    // The loaded modules in load order.
    std::vector<ModuleInfo> Modules() const;
    // The loaded module of inFile; ModuleError when it is not loaded.
    ModuleInfo Info(const std::string& inFile) const;
    bool Contains(const std::string& inFile) const;

private:
    struct Module;

    // Loads inFile inside a registration scope of its own, dropped again when it fails.
    std::unique_ptr<Module> LoadModule(const std::string& inFile) const;
    std::vector<std::unique_ptr<Module>>::iterator Find(const std::string& inFile);
    std::vector<std::unique_ptr<Module>>::const_iterator Find(const std::string& inFile) const;
    static bool UnloadModule(Module& inModule) noexcept;
    static ModuleInfo InfoOf(const Module& inModule);

    std::vector<std::unique_ptr<Module>> modules;
    bool initialiserTrial = false;
    bool privateCopies = true;
};

} // namespace host
} // namespace quorunittesting

#include <quorunittesting/host/ModuleSet.h>

#include "InitialiserTrial.h"
#include "ModuleImage.h"

#include <vaziduze/ExceptionDescription.h>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

namespace quorunittesting {
namespace host {

namespace TestRegistry = quorunittesting::TestRegistry;

struct ModuleSet::Module {
    std::string file;
    // The file as an absolute path, which identifies the module.
    std::filesystem::path path;
    TestRegistry::RegistrationScope scope{};
    std::unique_ptr<ModuleImage> image;
};

namespace {

// What an exception says, also when what() misbehaves.
std::string Describe(const std::exception& inError) {
    const vaziduze::ExceptionDescription description = vaziduze::DescribeException(inError);
    switch (description.message) {
    case vaziduze::ExceptionDescription::Message::kText:
        return description.text;
    case vaziduze::ExceptionDescription::Message::kNull:
        return "an exception without a message";
    default:
        return "an exception whose message cannot be read";
    }
}

// The loader would stop a name at a NUL and load another file than the one named. The message
// shows each NUL as "\x00", since a C string would end there too.
void RefuseNulCharacter(const std::string& inFile) {
    std::size_t at = inFile.find('\0');
    if (at == std::string::npos) {
        return;
    }
    std::string shown = inFile;
    for (; at != std::string::npos; at = shown.find('\0', at)) {
        shown.replace(at, 1, "\\x00");
    }
    throw ModuleError(inFile,
                      "cannot load module '" + shown + "': the file name holds a NUL character");
}

// The module file as an absolute path: a name without a folder is a file in the current
// folder, never one the loader searches for.
std::filesystem::path AbsolutePath(const std::string& inFile) {
    if (inFile.empty()) {
        throw ModuleError(inFile, "cannot load module '': the file name is empty");
    }
    RefuseNulCharacter(inFile);
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(inFile, error);
    if (error) {
        throw ModuleError(inFile, "cannot load module '" + inFile + "': " + error.message());
    }
    return path.lexically_normal();
}

// Rethrows the exception being handled (a failure to load or to copy) as a ModuleError naming
// inFile; a lack of memory passes unchanged.
[[noreturn]] void ThrowLoadFailure(const std::string& inFile) {
    try {
        throw;
    } catch (const ModuleError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& inError) {
        throw ModuleError(inFile, "cannot load module '" + inFile + "': " + Describe(inError));
    } catch (...) {
        throw ModuleError(inFile, "cannot load module '" + inFile +
                                      "': an exception that is not a std::exception");
    }
}

} // namespace

ModuleSet::ModuleSet() = default;

ModuleSet::~ModuleSet() {
    UnloadAll();
}

void ModuleSet::Load(const std::string& inFile) {
    modules.reserve(modules.size() + 1);
    modules.push_back(LoadModule(inFile));
}

std::unique_ptr<ModuleSet::Module> ModuleSet::LoadModule(const std::string& inFile) const {
    auto module = std::make_unique<Module>();
    module->file = inFile;
    module->path = AbsolutePath(inFile);
    for (const auto& loaded : modules) {
        if (loaded->path == module->path) {
            throw ModuleError(inFile, "cannot load module '" + inFile + "': it is loaded already");
        }
    }
    module->scope = TestRegistry::OpenRegistrationScope();
    try {
        if (initialiserTrial) {
            InitialiserTrial::Run(inFile, module->path);
        }
        module->image = std::make_unique<ModuleImage>(inFile, module->path, privateCopies);
    } catch (...) {
        // What the module registered before it failed goes with it.
        TestRegistry::CloseRegistrationScope(module->scope);
        TestRegistry::DropRegistrationScope(module->scope);
        ThrowLoadFailure(inFile);
    }
    TestRegistry::CloseRegistrationScope(module->scope);
    return module;
}

bool ModuleSet::Unload(const std::string& inFile) {
    const auto found = Find(inFile);
    if (found == modules.end()) {
        throw ModuleError(inFile, "cannot unload module '" + inFile + "': it is not loaded");
    }
    try {
        TestRegistry::DropRegistrationScope((*found)->scope);
    } catch (const std::exception& inError) {
        throw ModuleError(inFile, "cannot unload module '" + inFile + "': " + Describe(inError));
    }
    const bool unmapped = (*found)->image->Unload();
    modules.erase(found);
    return unmapped;
}

bool ModuleSet::Reload(const std::string& inFile) {
    const auto found = Find(inFile);
    if (found == modules.end()) {
        throw ModuleError(inFile, "cannot reload module '" + inFile + "': it is not loaded");
    }
    // Loaded again under the name it was loaded by, in its place in the load order.
    const std::string file = (*found)->file;
    const auto position = found - modules.begin();
    const bool unmapped = Unload(file);
    modules.insert(modules.begin() + position, LoadModule(file));
    return unmapped;
}

bool ModuleSet::UnloadModule(Module& inModule) noexcept {
    try {
        TestRegistry::DropRegistrationScope(inModule.scope);
    } catch (...) {
        // The registrations could not be dropped (a listing or run is in progress): the
        // module stays mapped, since its code may still be reached.
        inModule.image->Abandon();
        return false;
    }
    return inModule.image->Unload();
}

void ModuleSet::UnloadAll() noexcept {
    while (!modules.empty()) {
        UnloadModule(*modules.back());
        modules.pop_back();
    }
}

ModuleInfo ModuleSet::InfoOf(const Module& inModule) {
    ModuleInfo info;
    info.file = inModule.file;
    info.tests = TestRegistry::RegisteredTests(inModule.scope);
    info.privateCopy = inModule.image->IsPrivateCopy();
    info.descriptor = inModule.image->Descriptor();
    info.loadedFile = inModule.image->LoadedFile();
    return info;
}

std::vector<ModuleInfo> ModuleSet::Modules() const {
    std::vector<ModuleInfo> infos;
    for (const auto& module : modules) {
        infos.push_back(InfoOf(*module));
    }
    return infos;
}

ModuleInfo ModuleSet::Info(const std::string& inFile) const {
    const auto found = Find(inFile);
    if (found == modules.end()) {
        throw ModuleError(inFile, "module '" + inFile + "' is not loaded");
    }
    return InfoOf(**found);
}

bool ModuleSet::Contains(const std::string& inFile) const {
    return Find(inFile) != modules.end();
}

std::vector<std::unique_ptr<ModuleSet::Module>>::iterator
ModuleSet::Find(const std::string& inFile) {
    const auto& constThis = *this;
    const auto found = constThis.Find(inFile);
    return modules.begin() + (found - modules.cbegin());
}

std::vector<std::unique_ptr<ModuleSet::Module>>::const_iterator
ModuleSet::Find(const std::string& inFile) const {
    std::error_code error;
    std::filesystem::path path;
    if (!inFile.empty()) {
        path = std::filesystem::absolute(inFile, error).lexically_normal();
    }
    return std::find_if(
        modules.begin(), modules.end(), [&](const std::unique_ptr<Module>& inModule) {
            return inModule->file == inFile || (!error && !path.empty() && inModule->path == path);
        });
}

} // namespace host
} // namespace quorunittesting

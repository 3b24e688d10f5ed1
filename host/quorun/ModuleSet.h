#pragma once

#include <string>
#include <vector>

namespace quorun {

// The test modules the host loaded, in load order; owns their handles. Unloading runs each
// module's static destructors and unmaps its code, so quorunittesting::Terminate must come
// first: no installed test may outlive the module that made it.
class ModuleSet {
public:
    ModuleSet() = default;
    ModuleSet(const ModuleSet&) = delete;
    ModuleSet& operator=(const ModuleSet&) = delete;
    // Unloads whatever is still loaded.
    ~ModuleSet();

    // Loads the module with every symbol resolved at once; its static registrars run. Returns
    // false, with the loader's reason in outReason, when the file does not load.
    bool Load(const std::string& inFile, std::string& outReason);

    // Unloads the modules, the last loaded first.
    void UnloadAll() noexcept;

private:
    std::vector<void*> handles;
};

} // namespace quorun

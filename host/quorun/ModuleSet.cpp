#include "ModuleSet.h"

#include <dlfcn.h>

namespace quorun {

ModuleSet::~ModuleSet() {
    UnloadAll();
}

bool ModuleSet::Load(const std::string& inFile, std::string& outReason) {
    // Reserve first, so that keeping the handle cannot fail once the module is loaded.
    handles.reserve(handles.size() + 1);
    void* handle = dlopen(inFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        outReason = reason != nullptr ? reason : "unknown reason";
        return false;
    }
    handles.push_back(handle);
    return true;
}

void ModuleSet::UnloadAll() noexcept {
    while (!handles.empty()) {
        dlclose(handles.back());
        handles.pop_back();
    }
}

} // namespace quorun

// Module loading on Windows: a module is a DLL, and a loaded DLL's file cannot be replaced. So
// every module runs from a private copy beside its file, which is deleted once it is unloaded:
// the file itself stays free for the next build.

#include "ModuleImage.h"

#include <quorunittesting/host/ModuleSet.h>

#include "WindowsApi.h"
#include "WindowsErrorText.h"

#include <atomic>

namespace quorunittesting {
namespace host {

namespace {

ModuleError LoadError(const std::string& inShownFile, const std::string& inReason) {
    return ModuleError(inShownFile, "cannot load module '" + inShownFile + "': " + inReason);
}

// The name of a new private copy of inFile, in the same folder, so that the DLLs it needs are
// found as they would be for the file itself: NAME.live-PROCESS-N.EXT.
std::filesystem::path CopyName(const std::filesystem::path& inFile) {
    static std::atomic<unsigned long> lastCopy{0};
    const std::wstring suffix =
        L".live-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++lastCopy);
    std::filesystem::path name = inFile.stem();
    name += suffix;
    name += inFile.extension();
    return inFile.parent_path() / name;
}

} // namespace

ModuleImage::ModuleImage(const std::string& inShownFile, const std::filesystem::path& inPath,
                         bool inPrivateCopy) {
    if (!inPrivateCopy) {
        LoadFile(inShownFile, inPath);
        return;
    }
    const std::filesystem::path file = CopyName(inPath);
    if (CopyFileW(inPath.c_str(), file.c_str(), FALSE) == 0) {
        throw LoadError(inShownFile, WindowsErrorText(GetLastError()));
    }
    copy = file;
    try {
        LoadFile(inShownFile, file);
    } catch (...) {
        DeleteFileW(copy.c_str());
        throw;
    }
}

void ModuleImage::LoadFile(const std::string& inShownFile, const std::filesystem::path& inFile) {
    // A module that does not load is reported as an exception, never in a dialog.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryW(inFile.c_str());
    const DWORD error = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) {
        throw LoadError(inShownFile, WindowsErrorText(error));
    }
    handle = static_cast<void*>(module);
    loaded = inFile;
}

ModuleImage::~ModuleImage() {
    Unload();
}

bool ModuleImage::Unload() noexcept {
    if (handle == nullptr) {
        return true;
    }
    FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
    HMODULE stillLoaded = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, loaded.c_str(),
                           &stillLoaded) != 0) {
        // The copy stays in use; it cannot be deleted.
        return false;
    }
    if (!copy.empty()) {
        DeleteFileW(copy.c_str());
    }
    return true;
}

} // namespace host
} // namespace quorunittesting

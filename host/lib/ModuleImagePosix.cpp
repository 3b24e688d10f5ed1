// Module loading on Linux and other systems with dlopen.

#include "ModuleImage.h"

#include "LoaderMessage.h"

#include <quorunittesting/host/ModuleSet.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quorunittesting {
namespace host {

namespace {

std::string LoaderReason() {
    const char* reason = dlerror();
    return reason != nullptr ? WithDemangledSymbol(reason) : "unknown reason";
}

// Whether the loader has an image of inFile mapped (by its name or by the file itself).
bool IsMapped(const std::filesystem::path& inFile) {
    void* handle = dlopen(inFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        dlerror();
        return false;
    }
    dlclose(handle);
    return true;
}

ModuleError LoadError(const std::string& inShownFile, const std::string& inReason) {
    return ModuleError(inShownFile, "cannot load module '" + inShownFile + "': " + inReason);
}

// A new folder that only this user can enter, for a private copy.
std::filesystem::path NewPrivateFolder(const std::string& inShownFile) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "quorun-module-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        throw LoadError(inShownFile, std::string("cannot make a folder for its private copy: ") +
                                         std::strerror(errno));
    }
    return pattern;
}

} // namespace

ModuleImage::ModuleImage(const std::string& inShownFile, const std::filesystem::path& inPath,
                         bool) {
    if (!IsMapped(inPath)) {
        LoadFile(inShownFile, inPath);
        return;
    }
    // An earlier image of the file stays mapped, and the loader would hand it out again: the
    // file's current content runs from a copy under another name. The copy is removed at
    // once; the mapping outlives it.
    const std::filesystem::path folder = NewPrivateFolder(inShownFile);
    const std::filesystem::path file = folder / inPath.filename();
    std::error_code error;
    std::filesystem::copy_file(inPath, file, error);
    try {
        if (error) {
            throw LoadError(inShownFile, "cannot make its private copy: " + error.message());
        }
        LoadFile(inShownFile, file);
    } catch (...) {
        std::filesystem::remove_all(folder, error);
        throw;
    }
    std::filesystem::remove_all(folder, error);
    copy = file;
}

void ModuleImage::LoadFile(const std::string& inShownFile, const std::filesystem::path& inFile) {
    handle = dlopen(inFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw LoadError(inShownFile, LoaderReason());
    }
    loaded = inFile;
    // Kept open while the image is loaded, so that a worker of an isolated run loads this
    // content, not what a rebuild may put at the path later.
    descriptor = ::open(inFile.c_str(), O_RDONLY | O_CLOEXEC);
}

ModuleImage::~ModuleImage() {
    Unload();
}

bool ModuleImage::Unload() noexcept {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    if (handle == nullptr) {
        return true;
    }
    dlclose(handle);
    handle = nullptr;
    return !IsMapped(loaded);
}

} // namespace host
} // namespace quorunittesting

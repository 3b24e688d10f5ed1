#pragma once

#include <filesystem>
#include <string>

namespace quorunittesting {
namespace host {

// One module file mapped into the process by the platform's loader.
class ModuleImage {
public:
    // Loads the module at inPath (absolute) with every symbol resolved at once; its static
    // initialisers run. Throws ModuleError naming inShownFile when it does not load.
    // inPrivateCopy: on Windows, load a private copy of the file (see ModuleSet::Load); the
    // file itself when false. Other systems copy only when they must.
    ModuleImage(const std::string& inShownFile, const std::filesystem::path& inPath,
                bool inPrivateCopy);
    ModuleImage(const ModuleImage&) = delete;
    ModuleImage& operator=(const ModuleImage&) = delete;
    // Unloads the image unless Unload did.
    ~ModuleImage();

    // Unloads the image; false when the loader keeps it mapped all the same.
    bool Unload() noexcept;
    // Leaves the image mapped for the rest of the process: its code may still be reached.
    void Abandon() noexcept { handle = nullptr; }
    // True when the image was loaded from a private copy of the file.
    bool IsPrivateCopy() const noexcept { return !copy.empty(); }
    // A descriptor open on the loaded file's content, through which another process loads
    // the same content (a worker of an isolated run); -1 where there is none.
    int Descriptor() const noexcept { return descriptor; }
    // The file the loader mapped: the module file itself or its private copy.
    const std::filesystem::path& LoadedFile() const noexcept { return loaded; }

private:
    void LoadFile(const std::string& inShownFile, const std::filesystem::path& inFile);

    void* handle = nullptr;
    int descriptor = -1; // owned; closed when the image is unloaded
    // The file the loader mapped: the module file itself or its private copy.
    std::filesystem::path loaded;
    // The private copy, empty when the file itself was loaded. On Linux it is removed from disk
    // right after loading; on Windows it is deleted once the image is unloaded.
    std::filesystem::path copy;
};

} // namespace host
} // namespace quorunittesting

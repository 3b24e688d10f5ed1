// Module loading on Windows: a module is a DLL, and a loaded DLL's file cannot be replaced. So
// every module runs from a private copy beside its file, which is deleted once it is unloaded:
// the file itself stays free for the next build. The copies a session that crashed or was killed
// left behind go when a later session copies the same module.

#include "ModuleImage.h"

#include <quorunittesting/host/ModuleSet.h>

#include "WindowsApi.h"
#include "WindowsErrorText.h"

#include <atomic>
#include <string>
#include <system_error>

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

// The process a copy of inFile named inName was made for, when inName is exactly what CopyName
// gives for inFile: NAME.live-PROCESS-N.EXT with decimal numbers.
bool CopyOwner(const std::wstring& inName, const std::filesystem::path& inFile, DWORD& outProcess) {
    const std::wstring prefix = inFile.stem().native() + L".live-";
    const std::wstring& extension = inFile.extension().native();
    if (inName.size() <= prefix.size() + extension.size() ||
        inName.compare(0, prefix.size(), prefix) != 0 ||
        inName.compare(inName.size() - extension.size(), extension.size(), extension) != 0) {
        return false;
    }
    const std::wstring numbers =
        inName.substr(prefix.size(), inName.size() - prefix.size() - extension.size());
    const std::size_t dash = numbers.find(L'-');
    const auto digits = [](const std::wstring& inText) {
        return !inText.empty() && inText.size() <= 20 &&
               inText.find_first_not_of(L"0123456789") == std::wstring::npos;
    };
    if (dash == std::wstring::npos || dash > 10 || !digits(numbers.substr(0, dash)) ||
        !digits(numbers.substr(dash + 1))) {
        return false;
    }
    const unsigned long long process = std::stoull(numbers.substr(0, dash));
    if (process > 0xFFFFFFFFull) {
        return false;
    }
    outProcess = static_cast<DWORD>(process);
    return true;
}

// True when no process inProcess runs: there is none by that id, or it has ended. A process
// that cannot be looked at (another user's) counts as running.
bool ProcessIsGone(DWORD inProcess) noexcept {
    if (inProcess == GetCurrentProcessId()) {
        return false;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, inProcess);
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Deletes the copies of inFile that sessions which crashed or were killed left beside it: those
// whose process runs no more. A copy still mapped somewhere cannot be deleted and stays.
void RemoveLeftoverCopies(const std::filesystem::path& inFile) noexcept {
    try {
        std::error_code error;
        std::filesystem::directory_iterator entry(inFile.parent_path(), error);
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            DWORD process = 0;
            if (CopyOwner(entry->path().filename().native(), inFile, process) &&
                ProcessIsGone(process)) {
                DeleteFileW(entry->path().c_str());
            }
        }
    } catch (...) {
        // A folder that cannot be listed keeps what it holds.
    }
}

} // namespace

ModuleImage::ModuleImage(const std::string& inShownFile, const std::filesystem::path& inPath,
                         bool inPrivateCopy) {
    if (!inPrivateCopy) {
        LoadFile(inShownFile, inPath);
        return;
    }
    RemoveLeftoverCopies(inPath);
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

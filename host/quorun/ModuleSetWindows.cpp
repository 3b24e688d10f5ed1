// Module loading on Windows: a module is a DLL; LoadLibraryW runs its static registrars.

#include "ModuleSet.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace quorun {

namespace {

// The file names come from the command line, in the process's ANSI code page.
std::wstring Widen(const std::string& inText) {
    if (inText.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(inText.size());
    const int count = MultiByteToWideChar(CP_ACP, 0, inText.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, inText.data(), size, &wide[0], count);
    return wide;
}

// The system's text for the error, in UTF-8 without its line end, and the error number.
std::string ReasonText(DWORD inError) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, inError, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        const int size = static_cast<int>(length);
        const int count = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(count));
        WideCharToMultiByte(CP_UTF8, 0, text, size, &reason[0], count, nullptr, nullptr);
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (reason.empty()) {
        reason = "unknown reason";
    }
    return reason + " (error " + std::to_string(inError) + ")";
}

} // namespace

ModuleSet::~ModuleSet() {
    UnloadAll();
}

bool ModuleSet::Load(const std::string& inFile, std::string& outReason) {
    // Reserve first, so that keeping the handle cannot fail once the module is loaded.
    handles.reserve(handles.size() + 1);
    // A module that does not load is reported on standard error, never in a dialog.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryW(Widen(inFile).c_str());
    const DWORD error = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) {
        outReason = ReasonText(error);
        return false;
    }
    handles.push_back(static_cast<void*>(module));
    return true;
}

void ModuleSet::UnloadAll() noexcept {
    while (!handles.empty()) {
        FreeLibrary(static_cast<HMODULE>(handles.back()));
        handles.pop_back();
    }
}

} // namespace quorun

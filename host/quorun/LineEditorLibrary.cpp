/*
 * Loads the editor's library with dlopen and fills each entry-point field through dlsym by its
 * native name. The constructor does all of it in one go and throws at the first gap, so a
 * constructed object has its fields complete. Instance makes the shared object on its first
 * successful call.
 */
#include "LineEditorLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

#ifndef QUORUN_LINE_EDITOR_LIBRARY
// Has to be a string literal: the messages below join it to their own literals.
#define QUORUN_LINE_EDITOR_LIBRARY "libedit.so.2"
#endif

namespace quorun {

namespace {

std::string LoaderReason() {
    // Kept in a variable, since dlerror clears the error it returns and a second call would give
    // null.
    const char* reason = dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

// The handle of the loaded library; never closed, since the editor's entry points are kept.
void* OpenLibrary() {
    dlerror();
    void* handle = dlopen(QUORUN_LINE_EDITOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error("cannot load the line editor " QUORUN_LINE_EDITOR_LIBRARY ": " +
                                 LoaderReason());
    }
    return handle;
}

template <class Function> void Resolve(void* inHandle, const char* inName, Function& outEntry) {
    // Drops an older error, so that LoaderReason tells of this lookup.
    dlerror();
    void* entry = dlsym(inHandle, inName);
    if (entry == nullptr) {
        throw std::runtime_error(
            std::string("the line editor " QUORUN_LINE_EDITOR_LIBRARY " lacks ") + inName + ": " +
            LoaderReason());
    }
    // The field's declared type decides the cast, so the name and the field passed in must belong
    // together; the compiler cannot check that.
    outEntry = reinterpret_cast<Function>(entry);
}

} // namespace

LineEditorLibrary::LineEditorLibrary() {
    void* handle = OpenLibrary();
    Resolve(handle, "el_init", Init);
    Resolve(handle, "el_end", End);
    Resolve(handle, "el_set", Set);
    Resolve(handle, "el_source", Source);
    Resolve(handle, "el_gets", Gets);
    Resolve(handle, "el_get", Get);
    Resolve(handle, "el_line", Line);
    Resolve(handle, "el_cursor", Cursor);
    Resolve(handle, "el_deletestr", DeleteString);
    Resolve(handle, "history_init", HistoryInit);
    Resolve(handle, "history_end", HistoryEnd);
    Resolve(handle, "history", HistoryControl);
}

const LineEditorLibrary& LineEditorLibrary::Instance() {
    // A failed load throws out of the initialisation, which is tried again on the next call.
    static const LineEditorLibrary library;
    return library;
}

} // namespace quorun

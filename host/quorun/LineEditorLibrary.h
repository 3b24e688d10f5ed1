#pragma once

#include <histedit.h>

namespace quorun {

// The line editor's shared library, loaded when a session first needs it: a session that is
// not interactive never maps it, nor its own dependencies. The entry points keep the editor's
// native signatures.
class LineEditorLibrary {
public:
    decltype(&::el_init) Init;
    decltype(&::el_end) End;
    decltype(&::el_set) Set;
    decltype(&::el_source) Source;
    decltype(&::el_gets) Gets;
    decltype(&::el_get) Get;
    decltype(&::el_line) Line;
    decltype(&::el_cursor) Cursor;
    decltype(&::el_deletestr) DeleteString;
    decltype(&::history_init) HistoryInit;
    decltype(&::history_end) HistoryEnd;
    decltype(&::history) HistoryControl;

    // The library, loaded on first use and kept until the process ends. Throws
    // std::runtime_error naming the library and the loader's reason when it cannot be loaded
    // or lacks an entry point.
    static const LineEditorLibrary& Instance();

private:
    LineEditorLibrary();
};

} // namespace quorun

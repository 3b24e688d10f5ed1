#pragma once

namespace quorun {

// The library's lifetime in the host: quorunittesting::Initialize on construction,
// quorunittesting::Terminate on destruction, which deletes every installed test. Declare it
// after the ModuleSet, so that it ends before the modules are unloaded.
class LibrarySession {
public:
    LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;
    ~LibrarySession();
};

} // namespace quorun

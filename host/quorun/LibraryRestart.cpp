/*
 * Stops the library around a change and starts it again on the normal and the failing path alike.
 */
#include "LibraryRestart.h"

#include <quorunittesting/Module.h>
#include <quorunittesting/TestRegistry.h>

#include <exception>

namespace quorun {

namespace {

void StartLibrary() {
    quorunittesting::Initialize();
    quorunittesting::TestRegistry::InstallRegisteredTests();
}

} // namespace

void WithLibraryStopped(const std::function<void()>& inChange) {
    quorunittesting::Terminate();
    try {
        inChange();
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        try {
            StartLibrary();
        } catch (...) {
        }
        std::rethrow_exception(first);
    }
    // Outside the try: an error of this start reaches the caller and does not cause a second
    // start.
    StartLibrary();
}

} // namespace quorun

/*
 * Ties the library to a scope, so leaving by an exception terminates it too.
 */
#include "LibrarySession.h"

#include <quorunittesting/Module.h>

namespace quorun {

LibrarySession::LibrarySession() {
    quorunittesting::Initialize();
}

LibrarySession::~LibrarySession() {
    quorunittesting::Terminate();
}

} // namespace quorun

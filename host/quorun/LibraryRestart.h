#pragma once

#include <functional>

namespace quorun {

// Runs inChange (on the modules) with the library terminated: no installed test outlives the
// code of its module. The library is initialised again and the tests of the modules that are
// loaded then are installed, also when inChange fails; its error then goes on, also when
// starting the library throws too (the first error tells the cause).
void WithLibraryStopped(const std::function<void()>& inChange);

} // namespace quorun

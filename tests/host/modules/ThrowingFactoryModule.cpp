// A module whose factory throws when the host installs the registered tests.
#include "FunctionSuite.h"
#include "TestBodies.h"

#include <stdexcept>

namespace {

quorunittesting::Test* MakePassing() {
    return quorun_test_modules::FunctionSuite("Passing", {{u"Passes", &testsupport::Pass}})
        .release();
}

quorunittesting::Test* ThrowInstead() {
    throw std::runtime_error("the factory failed on purpose");
}

} // namespace

// Installed in the order of the names: Passing is made before Throwing fails.
QUORUN_REGISTER_TEST("Passing", &MakePassing);
QUORUN_REGISTER_TEST("Throwing", &ThrowInstead);

// A module that crashes while quorun starts: built with QUORUN_CRASH_IN_INITIALISER its static
// initialiser writes through a null pointer while the module loads, otherwise the factory of its
// test does so while quorun installs the registered tests.
#include <quorunittesting/quorunittesting.h>

namespace {

void Crash() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

#if defined(QUORUN_CRASH_IN_INITIALISER)
struct CrashesWhenConstructed {
    CrashesWhenConstructed() { Crash(); }
};

const CrashesWhenConstructed instance;
#endif

quorunittesting::Test* MakeStartUpCrash() {
    Crash();
    return nullptr;
}

} // namespace

QUORUN_REGISTER_TEST("StartUpCrash", &MakeStartUpCrash);

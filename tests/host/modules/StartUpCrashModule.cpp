// A module that ends the process while the host starts: built with QUORUN_CRASH_IN_INITIALISER
// its static initialiser dereferences null, with QUORUN_ABORT_IN_INITIALISER it calls abort(),
// and otherwise the factory of its test "StartUpCrash" dereferences null when the host installs
// the tests.
#include "FunctionSuite.h"

#include <cstdlib>

namespace {

enum class Moment { Initialiser, Factory };

void Crash() {
#if defined(QUORUN_ABORT_IN_INITIALISER)
    std::abort();
#else
    volatile int* nowhere = nullptr;
    static_cast<void>(*nowhere);
#endif
}

#if defined(QUORUN_CRASH_IN_INITIALISER) || defined(QUORUN_ABORT_IN_INITIALISER)
constexpr Moment kMoment = Moment::Initialiser;
#else
constexpr Moment kMoment = Moment::Factory;
#endif

struct CrashesWhenConstructed {
    CrashesWhenConstructed() {
        if (kMoment == Moment::Initialiser) {
            Crash();
        }
    }
};

const CrashesWhenConstructed instance;

quorunittesting::Test* MakeStartUpCrash() {
    if (kMoment == Moment::Factory) {
        Crash();
    }
    return quorun_test_modules::FunctionSuite("StartUpCrash", {}).release();
}

} // namespace

QUORUN_REGISTER_TEST("StartUpCrash", &MakeStartUpCrash);

// Test bodies that end the whole process. Each crash comes after a passing test, so the output
// shows that everything written before the crash reached the operating system.
#include "FunctionSuite.h"

#include <cstdlib>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void BeforeCrash(TestFunction&, TestContext&) {}

void DereferencesNull(TestFunction&, TestContext&) {
    volatile int* nowhere = nullptr;
    QUORUN_CHECK(*nowhere == 0);
}

void Aborts(TestFunction&, TestContext&) {
    std::abort();
}

quorunittesting::Test* MakeCrashSuite() {
    using quorun_test_modules::FunctionSuite;
    auto crash = std::make_unique<quorunittesting::TestSuite>("Crash");
    crash->AddTest(FunctionSuite(
        "NullDereference", {{u"BeforeCrash", &BeforeCrash}, {u"Crashes", &DereferencesNull}}));
    crash->AddTest(FunctionSuite("Abort", {{u"BeforeCrash", &BeforeCrash}, {u"Crashes", &Aborts}}));
    return crash.release();
}

} // namespace

QUORUN_REGISTER_TEST("Crash", &MakeCrashSuite);

// A test body that throws something that is neither a TestFailure nor a TestError: the test
// fails and the run stops.
#include "FunctionSuite.h"

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void ThrowsInteger(TestFunction&, TestContext&) {
    throw 42;
}

void NeverRuns(TestFunction&, TestContext&) {}

quorunittesting::Test* MakeUnknownSuite() {
    return quorun_test_modules::FunctionSuite(
               "Unknown", {{u"ThrowsInteger", &ThrowsInteger}, {u"NeverRuns", &NeverRuns}})
        .release();
}

} // namespace

QUORUN_REGISTER_TEST("Unknown", &MakeUnknownSuite);

// A run that a TestError stops: Stops fails and ends the run, NeverRuns is not reached.
#include "FunctionSuite.h"
#include "TestBodies.h"

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Stops(TestFunction&, TestContext&) {
    throw quorunittesting::TestError();
}

void NeverRuns(TestFunction&, TestContext&) {}

quorunittesting::Test* MakeErroringSuite() {
    return quorun_test_modules::FunctionSuite(
               "Erroring",
               {{u"Passes", &testsupport::Pass}, {u"Stops", &Stops}, {u"NeverRuns", &NeverRuns}})
        .release();
}

} // namespace

QUORUN_REGISTER_TEST("Erroring", &MakeErroringSuite);

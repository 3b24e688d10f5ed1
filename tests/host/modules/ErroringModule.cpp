// A run that a TestError stops: Stops fails and ends the run, NeverRuns is not reached.
#include "FunctionSuite.h"

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

void Stops(TestFunction&, TestContext&) {
    throw quorunittesting::TestError();
}

void NeverRuns(TestFunction&, TestContext&) {}

quorunittesting::Test* MakeErroringSuite() {
    return quorun_test_modules::FunctionSuite(
               "Erroring", {{u"Passes", &Passes}, {u"Stops", &Stops}, {u"NeverRuns", &NeverRuns}})
        .release();
}

} // namespace

QUORUN_REGISTER_TEST("Erroring", &MakeErroringSuite);

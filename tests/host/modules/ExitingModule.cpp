// A test body that ends the process with exit(0), after a passing test.
#include "FunctionSuite.h"

#include <cstdlib>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void BeforeExit(TestFunction&, TestContext&) {}

void Exits(TestFunction&, TestContext&) {
    std::exit(0);
}

quorunittesting::Test* MakeExitSuite() {
    return quorun_test_modules::FunctionSuite("Exit",
                                              {{u"BeforeExit", &BeforeExit}, {u"Exits", &Exits}})
        .release();
}

} // namespace

QUORUN_REGISTER_TEST("Exit", &MakeExitSuite);

// A test whose failure message holds a line break and a '#', as a message built from a
// multi-line text does.
#include "FunctionSuite.h"

namespace {

void FailsOverTwoLines(quorunittesting::TestFunction&, quorunittesting::TestContext&) {
    QUORUN_FAIL("first line\r\n# second line");
}

quorunittesting::Test* MakeBreak() {
    return quorun_test_modules::FunctionSuite("Break", {{u"TwoLines", &FailsOverTwoLines}})
        .release();
}

} // namespace

QUORUN_REGISTER_TEST("Break", &MakeBreak);

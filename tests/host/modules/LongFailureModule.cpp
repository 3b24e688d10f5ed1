// A test whose failure text is longer than what a JUnit report keeps of it as a message.
#include "FunctionSuite.h"

#include <string>

namespace {

void FailsAtLength(quorunittesting::TestFunction&, quorunittesting::TestContext&) {
    QUORUN_FAIL("a long text") << std::string(5000, 'x');
}

quorunittesting::Test* MakeLong() {
    return quorun_test_modules::FunctionSuite("Long", {{u"Text", &FailsAtLength}}).release();
}

} // namespace

QUORUN_REGISTER_TEST("Long", &MakeLong);

// Test bodies that end the process, each after a passing test: exit(0), and a SIGSEGV raised
// directly (a signal whatever the sanitizers make of a bad memory access).
#include "FunctionSuite.h"
#include "TestBodies.h"

#include <csignal>
#include <cstdlib>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Exits(TestFunction&, TestContext&) {
    std::exit(0);
}

void RaisesSegmentationFault(TestFunction&, TestContext&) {
    std::raise(SIGSEGV);
}

quorunittesting::Test* MakeEndSuite() {
    using quorun_test_modules::FunctionSuite;
    auto end = std::make_unique<quorunittesting::TestSuite>("End");
    end->AddTest(FunctionSuite("Exit", {{u"Before", &testsupport::Pass}, {u"Exits", &Exits}}));
    end->AddTest(FunctionSuite(
        "Signal", {{u"Before", &testsupport::Pass}, {u"Raises", &RaisesSegmentationFault}}));
    return end.release();
}

} // namespace

QUORUN_REGISTER_TEST("End", &MakeEndSuite);

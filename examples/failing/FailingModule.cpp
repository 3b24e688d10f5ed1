// An example of a failing test. Load it into quorun to see what a failure looks like:
//
//     quorun --module quorun_example_failing.so "test.run Failing"
//
// The check in WrongSum does not hold, so that test fails. Its log shows, after the elapsed
// time, the expression, where it is and the function it is in (the file as the compiler saw it):
//
//     Test: root.Failing.WrongSum
//     Elapsed Time: 00:00:00.000012 clock ticks.   (0 ms)
//     Sum(2, 2) == 5; file: .../examples/failing/FailingModule.cpp; line: 34; function: WrongSum
//
// A failed check ends only its own test: the run goes on with AfterFailure, the summary lists
// root.Failing.WrongSum under "Failed tests:", and quorun exits with status 1.
#include <quorunittesting/quorunittesting.h>

#include <memory>

using quorunittesting::Test;
using quorunittesting::TestContext;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;

namespace {

int Sum(int inLeft, int inRight) {
    return inLeft + inRight;
}

void RightSum(TestFunction&, TestContext&) {
    QUORUN_CHECK(Sum(2, 2) == 4);
}

void WrongSum(TestFunction&, TestContext&) {
    QUORUN_CHECK(Sum(2, 2) == 5);
}

void AfterFailure(TestFunction&, TestContext&) {
    QUORUN_CHECK(Sum(-2, 2) == 0);
}

Test* MakeFailingSuite() {
    auto suite = std::make_unique<TestSuite>("Failing");
    suite->AddTest(std::make_unique<TestFunction>(u"RightSum", &RightSum));
    suite->AddTest(std::make_unique<TestFunction>(u"WrongSum", &WrongSum));
    suite->AddTest(std::make_unique<TestFunction>(u"AfterFailure", &AfterFailure));
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("Failing", &MakeFailingSuite);

// A module whose listing hangs: its factory sleeps far longer than the discovery timeout of
// its tests, as a module that waits on something that never comes would. The sleep is bounded,
// so that a discovery that does not time out ends all the same, with a listing that the
// consumer's checks then find among the tests.
#include <quorunittesting/TestMacros.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

quorunittesting::Test* MakeHangingSuite() {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    auto suite = std::make_unique<quorunittesting::TestSuite>("Hanging");
    suite->AddTest(new TestFunction(u"Listed", &Passes));
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("Hanging", &MakeHangingSuite);

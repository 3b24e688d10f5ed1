// A test module built with quorunittesting_add_module, its cases discovered by ctest. One case
// fails; one begins with the name of a passing case, so running more than exactly one case
// fails the passing case's test too. The others have names CTest and CMake make hard.
#include <quorunittesting/TestMacros.h>

#include <memory>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

void Fails(TestFunction&, TestContext&) {
    QUORUN_CHECK(2 + 2 == 5);
}

quorunittesting::Test* MakeConsumerSuite() {
    auto suite = std::make_unique<quorunittesting::TestSuite>("Consumer");
    suite->AddTest(new TestFunction(u"Passes", &Passes));
    suite->AddTest(new TestFunction(u"PassesNot", &Fails));
    suite->AddTest(new TestFunction(u"semi;colon", &Passes));
    suite->AddTest(new TestFunction(u"[brackets]", &Passes));
    suite->AddTest(new TestFunction(u"bracket]=", &Passes));
    suite->AddTest(new TestFunction(u"back\\slash", &Passes));
    suite->AddTest(new TestFunction(u"two words", &Passes));
    suite->AddTest(new TestFunction(u"line\nbreak", &Passes));
    return suite.release();
}

} // namespace

QUORUN_REGISTER_TEST("Consumer", &MakeConsumerSuite);

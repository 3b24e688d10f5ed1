// A module that prints lines that look like case paths while it loads, while its tests are
// installed and while they are listed, and whose one case directly under the root is named ""
// (its case path is empty) and fails. "Noisy.Passes" passes.
#include <quorunittesting/quorunittesting.h>

#include <cstdio>
#include <memory>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

void Fails(TestFunction&, TestContext&) {
    QUORUN_FAIL("the case without a name fails");
}

// A static initialiser's output, as a module's logging would write it.
const int kPrinted = std::printf("Phantom.AtLoad\n") + std::fflush(stdout);

quorunittesting::Test* MakeNoisySuite() {
    std::printf("Phantom.AtInstall\r\n\n");
    std::fflush(stdout);
    auto suite = std::make_unique<quorunittesting::TestSuite>("Noisy");
    suite->AddTest(std::make_unique<TestFunction>(u"Passes", &Passes));
    return suite.release();
}

quorunittesting::Test* MakeNameless() {
    return new TestFunction(u"", &Fails);
}

} // namespace

QUORUN_REGISTER_TEST("Noisy", &MakeNoisySuite);
QUORUN_REGISTER_TEST("", &MakeNameless);

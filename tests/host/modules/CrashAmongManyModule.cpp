// A long stretch of passing cases with a crash in its middle: a worker given them all may be
// gone while the session still sends it more.
#include "FunctionSuite.h"

#include <csignal>
#include <memory>
#include <string>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

void Passes(TestFunction&, TestContext&) {}

// A segmentation fault without undefined behaviour: the signal with its default action.
void Crashes(TestFunction&, TestContext&) {
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
}

quorunittesting::Test* MakeCrashAmongMany() {
    auto many = std::make_unique<quorunittesting::TestSuite>("CrashAmongMany");
    for (int number = 0; number < 600; ++number) {
        const std::string name = "C" + std::to_string(1000 + number);
        many->AddTest(std::make_unique<TestFunction>(vaziduze::utility::AsciiToUTF16(name.c_str()),
                                                     number == 260 ? &Crashes : &Passes));
    }
    return many.release();
}

} // namespace

QUORUN_REGISTER_TEST("CrashAmongMany", &MakeCrashAmongMany);

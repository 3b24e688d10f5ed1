// The cases of the isolation rows (bench/isolation.py), in suites of 1,000 that share one body.
// Built three times: with QUORUN_TIMED_CASES, 2,000 cases that each sleep 2 ms and 2,000 that
// each keep a processor busy for 2 ms; with QUORUN_THOUSAND_CASES, 1,000 trivial cases (all the
// module holds, so that a discovery of its cases finds those); without either, 100,000 trivial
// cases. Apart, so that a worker of one row does not install the cases of another.
#include <quorunittesting/quorunittesting.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

[[maybe_unused]] void Trivial(TestFunction&, TestContext&) {}

[[maybe_unused]] void Sleeps(TestFunction&, TestContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

[[maybe_unused]] void Busy(TestFunction&, TestContext&) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    volatile unsigned spins = 0;
    while (std::chrono::steady_clock::now() < end) {
        spins = spins + 1;
    }
}

quorunittesting::Test* MakeSuite(const char* inName, int inSuites, TestFunction::TestBody inBody) {
    auto top = std::make_unique<quorunittesting::TestSuite>(inName);
    for (int suite = 0; suite < inSuites; ++suite) {
        auto group = std::make_unique<quorunittesting::TestSuite>("S" + std::to_string(suite));
        for (int index = 0; index < 1000; ++index) {
            const std::string name = "T" + std::to_string(index);
            group->AddTest(std::make_unique<TestFunction>(
                vaziduze::UTF16String(name.begin(), name.end()), inBody));
        }
        top->AddTest(group.release());
    }
    return top.release();
}

[[maybe_unused]] quorunittesting::Test* MakeTrivial() {
    return MakeSuite("Trivial", 100, &Trivial);
}
[[maybe_unused]] quorunittesting::Test* MakeThousand() {
    return MakeSuite("Thousand", 1, &Trivial);
}
[[maybe_unused]] quorunittesting::Test* MakeSleep() {
    return MakeSuite("Sleep", 2, &Sleeps);
}
[[maybe_unused]] quorunittesting::Test* MakeBusy() {
    return MakeSuite("Busy", 2, &Busy);
}

} // namespace

#if defined(QUORUN_TIMED_CASES)
QUORUN_REGISTER_TEST("Sleep", &MakeSleep);
QUORUN_REGISTER_TEST("Busy", &MakeBusy);
#elif defined(QUORUN_THOUSAND_CASES)
QUORUN_REGISTER_TEST("Thousand", &MakeThousand);
#else
QUORUN_REGISTER_TEST("Trivial", &MakeTrivial);
#endif

// A case that fails on its first try only, after a case that takes more than a second: under
// --retry on a terminal, its flaky line comes while the progress line is shown.
#include <quorunittesting/TestMacros.h>

#include <chrono>
#include <thread>

namespace {

int tries = 0;

} // namespace

QUORUN_TEST(SlowFlaky, Waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
}

// Each try long enough for the progress line to be drawn again at its end.
QUORUN_TEST(SlowFlaky, SecondPasses) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ++tries;
    QUORUN_CHECK(tries >= 2);
}

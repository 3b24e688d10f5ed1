// Cases whose outcome changes from one try to the next, for repeated runs and retries. Each
// counts its own tries in this process.
#include <quorunittesting/TestMacros.h>

#include <csignal>

namespace {

int secondPassesTries = 0;
int thirdPassesTries = 0;
int thirdFailsTries = 0;

// Set up afresh for every try: a try that found it touched would fail.
class Flaky {
protected:
    bool touched = false;
};

} // namespace

QUORUN_TEST(Flaky, Passes) {}

// Fails on every odd try: 1, 3, 5...
QUORUN_TEST_F(Flaky, SecondPasses) {
    QUORUN_CHECK(!touched);
    touched = true;
    ++secondPassesTries;
    QUORUN_CHECK(secondPassesTries % 2 == 0);
}

QUORUN_TEST(Flaky, AlwaysFails) {
    QUORUN_FAIL("never passes");
}

// Fails on its first two tries, then passes.
QUORUN_TEST(Flaky, ThirdPasses) {
    ++thirdPassesTries;
    QUORUN_CHECK(thirdPassesTries >= 3);
}

// Passes twice, then fails on every try.
QUORUN_TEST(Flaky, ThirdFails) {
    ++thirdFailsTries;
    QUORUN_CHECK(thirdFailsTries < 3);
}

// Fails after an interrupt came: the run stops after it, so it is not tried again.
QUORUN_TEST(Interrupted, Fails) {
    std::raise(SIGINT);
    QUORUN_FAIL("interrupted");
}

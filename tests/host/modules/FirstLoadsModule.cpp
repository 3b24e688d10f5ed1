// A module that loads in the first two processes that load it (a session and one of its
// workers) and fails in every later one, so that of several workers started together one runs
// and the others cannot load: built with QUORUN_FAIL_IN_FACTORY the factory of its test
// "Counter" throws when the host installs the tests, otherwise its static initialiser throws
// (which ends a worker before it is ready). The loads are counted with folders made in the
// folder QUORUN_TEST_LOAD_MARKS names; without it the module always loads. Its cases each take
// 50 ms, so that a run is still going when the other workers fail.
#include <quorunittesting/Testing.h>
#include <quorunittesting/quorunittesting.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Takes the next number of a load; throws from the third on.
void CountLoad() {
    const char* const marks = std::getenv("QUORUN_TEST_LOAD_MARKS");
    if (marks == nullptr) {
        return;
    }
    // Making a folder that does not exist yet is one atomic step: each load takes the first
    // number none took before.
    for (int load = 0;; ++load) {
        if (std::filesystem::create_directory(std::filesystem::path(marks) /
                                              ("load-" + std::to_string(load)))) {
            if (load >= 2) {
                throw std::runtime_error("this module loads in two processes only");
            }
            return;
        }
    }
}

#if defined(QUORUN_FAIL_IN_FACTORY)
quorunittesting::Test* MakeCounter() {
    CountLoad();
    return new quorunittesting::TestSuite("Counter");
}
#else
struct CountsItsLoads {
    CountsItsLoads() { CountLoad(); }
};

const CountsItsLoads instance;
#endif

struct Step {
    const char* name;
};

const Step kSteps[] = {{"s1"}, {"s2"}, {"s3"}, {"s4"}, {"s5"}, {"s6"}, {"s7"}, {"s8"}};

} // namespace

#if defined(QUORUN_FAIL_IN_FACTORY)
QUORUN_REGISTER_TEST("Counter", &MakeCounter);
#endif

QUORUN_TEST_CASES(FirstLoads, Steps, kSteps, step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QUORUN_CHECK(step.name[0] == 's');
}

// Twenty cases of 75 ms each, the third one failing: a run that lasts long enough for quorun
// to show how far it has come.
#include <quorunittesting/Testing.h>

#include <chrono>
#include <thread>

namespace {

struct Step {
    const char* name;
    bool fails;
};

const Step kSteps[] = {{"s01", false}, {"s02", false}, {"s03", true},  {"s04", false},
                       {"s05", false}, {"s06", false}, {"s07", false}, {"s08", false},
                       {"s09", false}, {"s10", false}, {"s11", false}, {"s12", false},
                       {"s13", false}, {"s14", false}, {"s15", false}, {"s16", false},
                       {"s17", false}, {"s18", false}, {"s19", false}, {"s20", false}};

} // namespace

QUORUN_TEST_CASES(Slow, Steps, kSteps, step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(75));
    QUORUN_CHECK(!step.fails);
}

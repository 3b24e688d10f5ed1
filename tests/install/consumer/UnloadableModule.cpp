// A module that cannot load: it needs a function that nothing defines, which the loader finds
// missing when quorun opens the module.
extern "C" int quorun_consumer_function_nobody_defines();

namespace {
const int kNeeded = quorun_consumer_function_nobody_defines();
} // namespace

int QuorunConsumerKeepsTheValue() {
    return kNeeded;
}

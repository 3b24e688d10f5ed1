// A module that cannot load: it needs a function that nothing defines, which the loader finds
// missing when quorun opens the module. Built with ALLOW_UNDEFINED; without it, the link fails.
int Missing(int inValue);

namespace {
const int kNeeded = Missing(7);
} // namespace

int QuorunConsumerKeepsTheValue() {
    return kNeeded;
}

// A module whose static initialiser throws while the host loads it.
#include <stdexcept>

namespace {

struct ThrowsWhenConstructed {
    ThrowsWhenConstructed() { throw std::runtime_error("the initialiser failed on purpose"); }
};

const ThrowsWhenConstructed instance;

} // namespace

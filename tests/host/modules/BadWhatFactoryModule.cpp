// A module whose factory throws a std::exception whose what() returns null.
#include "BadWhatError.h"

#include <quorunittesting/quorunittesting.h>

namespace {

quorunittesting::Test* ThrowBadWhat() {
    throw BadWhatError();
}

} // namespace

QUORUN_REGISTER_TEST("BadWhat", &ThrowBadWhat);

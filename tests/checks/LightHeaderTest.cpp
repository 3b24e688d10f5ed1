// A module source that includes nothing but the light header: it compiles (checks on types
// without operator<< included), and tests/checks/IncludesOnly.cmake proves from its
// dependencies that the header brings no Boost and none of the heavy standard headers.
#include <quorunittesting/Testing.h>

namespace {

// Compares but has no operator<<.
struct Blob {
    char bytes[3];
};
bool operator==(const Blob&, const Blob&) {
    return true;
}

enum class Unnamed { one };

void Free() {}

} // namespace

QUORUN_TEST(Light, UnprintableValuesCompile) {
    QUORUN_CHECK_EQ(Blob{}, Blob{});
    QUORUN_CHECK_EQ(Blob{}, Blob{}) << "a note of an unprintable value: " << Blob{};
    QUORUN_CHECK_EQ(Unnamed::one, Unnamed::one);
    QUORUN_CHECK_EQ(&Free, &Free);
    QUORUN_CHECK_NE(&Free, nullptr);
    QUORUN_CHECK_NOTHROW(Free());
}

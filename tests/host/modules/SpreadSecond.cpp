#include <quorunittesting/Testing.h>

QUORUN_TEST(Spread, Three) {}
// The suite name of the example module: loaded after it, this registration is dropped.
QUORUN_TEST(Math, Shadow) {}

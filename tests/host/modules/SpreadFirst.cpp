// A module whose suite Spread is declared in two sources: its cases come in the order of the
// sources on the link line, each source's in declaration order.
#include <quorunittesting/Testing.h>

QUORUN_TEST(Spread, One) {}
QUORUN_TEST(Spread, Two) {}
